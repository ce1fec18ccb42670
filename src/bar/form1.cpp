#include "bar/form1.h"

#include "platform/host_words.h"
#include "settings/module1.h"

namespace qb {

namespace {

// Windows-1252 0x95 (bullet) and 0xAB (left guillemet) as UTF-8.
constexpr const char* kBullet = "\xE2\x80\xA2";
constexpr const char* kGuillemet = "\xC2\xAB";
constexpr std::int32_t kLightGrey = 0xC0C0C0;
constexpr std::int32_t kMidGrey = 0x808080;
// The most of a menu entry's own actions that its button's menu offers.
constexpr int kMaxEntryActions = 8;

} // namespace

Form1::Form1(Module1& module, Forms& forms) : Form(forms, "Form1"), m(module) {
  registerStartupHandlers();
  registerLayoutHandlers();
  registerShadeHandlers();
  registerSectionHandlers();
  registerLaunchHandlers();
  registerAddingHandlers();
  registerEjectHandlers();
  registerSystemHandlers();
  registerEditModeHandlers();
  registerButtonCommandHandlers();
  registerFontColorHandlers();
  registerHelpHandlers();
  registerOptionsHandlers();
  registerKeyboardHandlers();
  setKeyPreview(true);
}

void Form1::design() {
  setDesignGeometry(0, 0, 2500, 5000);
  setDesignCaption("Quillbay");

  for (int i = 0; i < 12; ++i) {
    Control& section = add(ControlKind::CommandButton, "sectionButton", i);
    section.setVisible(false);
    section.setFontName("Arial");
    section.setFontSize(8);
    section.setWidth(2325);
    section.setHeight(350);
  }
  for (int i = 0; i <= kMaxButtons; ++i) {
    Control& button = add(ControlKind::CommandButton, "buttonObj", i);
    button.setNumber(Property::Style, 1);
    button.setVisible(false);
    button.setFontName("Arial");
    button.setFontSize(6.75);
    button.setWidth(870);
    button.setHeight(870);
  }

  Control& background = add(ControlKind::PictureBox, "buttonBG");
  background.setToolTipText("Right-click to change color");
  background.setBackColor(kMidGrey);
  background.setVisible(false);

  Control& scroll = add(ControlKind::HScrollBar, "HScroll1");
  scroll.setHeight(240);
  scroll.setMax(0);
  scroll.setVisible(false);

  Control& options = add(ControlKind::CommandButton, "oButton");
  options.setCaption(kBullet);
  options.setToolTipText(" Options ");
  options.setWidth(200);
  options.setHeight(350);
  options.setFontName("Arial");
  options.setFontSize(8);

  Control& about = add(ControlKind::CommandButton, "aButton");
  about.setCaption("?");
  about.setToolTipText(" About Box and Help ");
  about.setWidth(200);
  about.setHeight(350);
  about.setFontName("Arial");
  about.setFontSize(8);

  Control& eject = add(ControlKind::CommandButton, "MinBut");
  eject.setCaption(kGuillemet);
  eject.setToolTipText("Right-click to change drive, left click to eject that drive");
  eject.setWidth(600);
  eject.setHeight(200);
  eject.setFontName("Arial");
  eject.setFontSize(6);

  Control& edit = add(ControlKind::CommandButton, "reOrgBut");
  edit.setCaption(" ");
  edit.setToolTipText("Click to make buttons movable (to arrange them) and click again when done");
  edit.setWidth(200);
  edit.setHeight(200);
  edit.setFontName("Arial");
  edit.setFontSize(6);

  struct SystemButton {
    const char* name;
    const char* caption;
    const char* tip;
  };
  for (const SystemButton& system : {SystemButton{"buttonRestart", "R", "Force Restart Computer"},
                                     SystemButton{"buttonShutdown", "S", kHostWords.shutdownTip},
                                     SystemButton{"buttonLogoff", "L", kHostWords.logoffTip}}) {
    Control& button = add(ControlKind::CommandButton, system.name);
    button.setCaption(system.caption);
    button.setToolTipText(system.tip);
    button.setWidth(300);
    button.setHeight(200);
    button.setFontName("Arial");
    button.setFontSize(6);
  }

  for (const char* spare : {"hider", "tempButton", "tempButton2"}) {
    Control& button = add(ControlKind::CommandButton, spare);
    button.setWidth(255);
    button.setHeight(255);
    button.setLeft(-510);
  }

  Control& picture = add(ControlKind::PictureBox, "Picture1");
  picture.setWidth(540);
  picture.setHeight(540);
  picture.setBackColor(kLightGrey);
  picture.setVisible(false);

  Control& drives = add(ControlKind::DriveListBox, "Drive1");
  drives.setVisible(false);

  Control& buttonMenu = addMenu("buttonMenu", "&Button Menu");
  // A menu entry's own actions ("New Window") head its button's menu; the
  // menu shows them for such a button only.
  for (int i = 0; i < kMaxEntryActions; ++i) addMenuItem(buttonMenu, "entryAction", "", i).setVisible(false);
  addMenuItem(buttonMenu, "entryActionsEnd", "-").setVisible(false);
  for (const auto& [name, caption] :
       std::initializer_list<std::pair<const char*, const char*>>{{"addbuttontext", "Add/Edit &Button Text"},
                                                                  {"tooltip", "Add/Edit &Tooltip"},
                                                                  {"l1", "-"},
                                                                  {"reseticon", "&Reset to Default Icon"},
                                                                  {"icon", "Choose Different &Icon"},
                                                                  {"bFont", "&Font for all buttons"},
                                                                  {"l2", "-"},
                                                                  {"deleteall", "Delete &All in section"},
                                                                  {"delete", "&Delete Button"},
                                                                  {"deltip", "D&elete Tooltip"},
                                                                  {"delbuttext", "Delete B&utton text"},
                                                                  {"l3", "-"},
                                                                  {"properties", "&Properties\u2026"}})
    addMenuItem(buttonMenu, name, caption);

  Control& sectionMenu = addMenu("sectionMenu", "&Section Menu");
  for (const auto& [name, caption] :
       std::initializer_list<std::pair<const char*, const char*>>{{"addsection", "&Add New Section"},
                                                                  {"renamesection", "&Rename Section"},
                                                                  {"deletesection", "&Delete Section"},
                                                                  {"fonts", "&Font for section buttons"},
                                                                  {"home", "&Make Home Section"},
                                                                  {"div1", "-"},
                                                                  {"fullwidth", "Full-Width Buttons"},
                                                                  {"LargeIcons", "Large Buttons"},
                                                                  {"SmallIcons", "Small Buttons"},
                                                                  {"textonly", "Text-only buttons"},
                                                                  {"div2", "-"},
                                                                  {"addbutton", "Add &Button\u2026"}})
    addMenuItem(sectionMenu, name, caption);

  Control& colorMenu = addMenu("colormenu", "&Change Color");
  addMenuItem(colorMenu, "colors", "Change &Color", 0);
}

} // namespace qb
