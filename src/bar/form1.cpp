/*
 * Builds the bar's main window. The constructor wires each feature's event handlers, and design()
 * creates every control and menu once, under the names and indices that the handlers, the keyboard
 * code and accessibleOf later look up. Captions and tooltips go through m.tr when the control is
 * created, and menu captions are marked with trLater and translated as each item is added.
 * Controls begin hidden wherever layout code shows them later.
 */
#include "bar/form1.h"

#include "bar/system_letters.h"
#include "platform/host_words.h"
#include "settings/module1.h"

namespace qb {

namespace {

// Windows-1252 0x95 (bullet) and 0xAB (left guillemet) as UTF-8.
constexpr const char* kBullet = "\xE2\x80\xA2";
constexpr const char* kGuillemet = "\xC2\xAB";
// Colours as 0xRRGGBB; both greys have equal channels, so the byte order does not matter.
constexpr std::int32_t kLightGrey = 0xC0C0C0;
constexpr std::int32_t kMidGrey = 0x808080;
// The most of a menu entry's own actions that its button's menu offers.
constexpr int kMaxEntryActions = 8;

} // namespace

// Each register* call adds one feature's handlers. The order only matters where two groups might
// register the same event name.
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
  // Asks for key events at form level, so Form_KeyDown sees keys before the focused control does.
  setKeyPreview(true);
}

// Adds controls under fixed names. Renaming one here would break every lookup by that name, such
// as sectionButton() and the checks in accessibleOf.
void Form1::design() {
  setDesignGeometry(0, 0, 2500, 5000);
  setDesignCaption("Quillbay");

  // Twelve section buttons, with indices 0 to 11. accessibleOf accepts an index only while it is
  // below kMaxSections.
  for (int i = 0; i < 12; ++i) {
    Control& section = add(ControlKind::CommandButton, "sectionButton", i);
    section.setVisible(false);
    section.setFontName("Arial");
    section.setFontSize(8);
    section.setWidth(2325);
    section.setHeight(350);
  }
  // The bound is inclusive, so kMaxButtons + 1 button slots are made, with indices 0 to
  // kMaxButtons. This matches the range accessibleOf accepts.
  for (int i = 0; i <= kMaxButtons; ++i) {
    Control& button = add(ControlKind::CommandButton, "buttonObj", i);
    button.setNumber(Property::Style, 1);
    button.setVisible(false);
    button.setFontName("Arial");
    button.setFontSize(6.75);
    button.setWidth(870);
    button.setHeight(870);
  }

  // hint() reads this control's bounds even while it is hidden, so it must exist from design on.
  Control& background = add(ControlKind::PictureBox, "buttonBG");
  background.setToolTipText(m.tr("Right-click to change color"));
  background.setBackColor(kMidGrey);
  background.setVisible(false);

  Control& scroll = add(ControlKind::HScrollBar, "HScroll1");
  scroll.setHeight(240);
  // The scroll bar starts at a single position, 0.
  scroll.setMax(0);
  scroll.setVisible(false);

  Control& options = add(ControlKind::CommandButton, "oButton");
  options.setCaption(kBullet);
  options.setToolTipText(m.tr(" Options "));
  options.setWidth(200);
  options.setHeight(350);
  options.setFontName("Arial");
  options.setFontSize(8);

  Control& about = add(ControlKind::CommandButton, "aButton");
  about.setCaption("?");
  about.setToolTipText(m.tr(" About Box and Help "));
  about.setWidth(200);
  about.setHeight(350);
  about.setFontName("Arial");
  about.setFontSize(8);

  Control& eject = add(ControlKind::CommandButton, "MinBut");
  eject.setCaption(kGuillemet);
  eject.setToolTipText(m.tr("Right-click to change drive, left click to eject that drive"));
  eject.setWidth(600);
  eject.setHeight(200);
  eject.setFontName("Arial");
  eject.setFontSize(6);

  Control& edit = add(ControlKind::CommandButton, "reOrgBut");
  edit.setCaption(" ");
  edit.setToolTipText(m.tr("Click to make buttons movable (to arrange them) and click again when done"));
  edit.setWidth(200);
  edit.setHeight(200);
  edit.setFontName("Arial");
  edit.setFontSize(6);

  struct SystemButton {
    const char* name;
    const char* caption;
    const char* tip;
  };
  // The restart caption is marked here with trLater. The other two captions and tips come from
  // kSystemLetters and kHostWords, and all of them pass through m.tr below.
  for (const SystemButton& system :
       {SystemButton{"buttonRestart", kSystemLetters.restart, trLater("Force Restart Computer")},
        SystemButton{"buttonShutdown", kSystemLetters.shutdown, kHostWords.shutdownTip},
        SystemButton{"buttonLogoff", kSystemLetters.logoff, kHostWords.logoffTip}}) {
    Control& button = add(ControlKind::CommandButton, system.name);
    button.setCaption(m.tr(system.caption));
    button.setToolTipText(m.tr(system.tip));
    button.setWidth(300);
    button.setHeight(200);
    button.setFontName("Arial");
    button.setFontSize(6);
  }

  // These three buttons are never shown. Left -510 puts each one two widths off the form's left
  // edge, and accessibleOf gives them the Hidden role so screen readers skip them too.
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

  Control& buttonMenu = addMenu("buttonMenu", m.tr("&Button Menu"));
  // A menu entry's own actions ("New Window") head its button's menu; the
  // menu shows them for such a button only.
  for (int i = 0; i < kMaxEntryActions; ++i) addMenuItem(buttonMenu, "entryAction", "", i).setVisible(false);
  // The separator is hidden along with the entry actions, so the menu of a button without them
  // does not open on a bare line.
  addMenuItem(buttonMenu, "entryActionsEnd", "-").setVisible(false);
  // Entries captioned "-" are separators. Each item's name matches one of Form1's *_Click
  // handlers.
  for (const auto& [name, caption] : std::initializer_list<std::pair<const char*, const char*>>{
           {"addbuttontext", trLater("Add/Edit &Button Text")},
           {"tooltip", trLater("Add/Edit &Tooltip")},
           {"l1", "-"},
           {"reseticon", trLater("&Reset to Default Icon")},
           {"icon", trLater("Choose Different &Icon")},
           {"bFont", trLater("&Font for all buttons")},
           {"l2", "-"},
           {"deleteall", trLater("Delete &All in section")},
           {"delete", trLater("&Delete Button")},
           {"deltip", trLater("D&elete Tooltip")},
           {"delbuttext", trLater("Delete B&utton text")},
           {"l3", "-"},
           {"properties", trLater("&Properties\u2026")}})
    addMenuItem(buttonMenu, name, m.tr(caption));

  Control& sectionMenu = addMenu("sectionMenu", m.tr("&Section Menu"));
  for (const auto& [name, caption] : std::initializer_list<std::pair<const char*, const char*>>{
           {"addsection", trLater("&Add New Section")},
           {"renamesection", trLater("&Rename Section")},
           {"deletesection", trLater("&Delete Section")},
           {"fonts", trLater("&Font for section buttons")},
           {"home", trLater("&Make Home Section")},
           {"div1", "-"},
           {"fullwidth", trLater("Full-Width Buttons")},
           {"LargeIcons", trLater("Large Buttons")},
           {"SmallIcons", trLater("Small Buttons")},
           {"textonly", trLater("Text-only buttons")},
           {"div2", "-"},
           {"addbutton", trLater("Add &Button\u2026")}})
    addMenuItem(sectionMenu, name, m.tr(caption));

  // The colours item has index 0, so colors_Click receives Index 0.
  Control& colorMenu = addMenu("colormenu", m.tr("&Change Color"));
  addMenuItem(colorMenu, "colors", m.tr("Change &Color"), 0);
}

} // namespace qb
