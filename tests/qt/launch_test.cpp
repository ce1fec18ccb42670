// The bar with the real parts a user has: the desktop's icons, the host's
// shell and shortcut reader, and Qt's event loop. Real drops make buttons
// that show real icons, real clicks start real programs, and a right press
// opens the real menu without starting anything.

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

#include "bar/form1.h"
#include "fixtures.h"
#include "platform/headless/headless_platform.h"
#include "platform/posix/shell.h"
#include "platform/posix/shortcut_reader.h"
#include "platform/qt/event_loop.h"
#include "platform/qt/face.h"
#include "platform/qt/icons.h"
#include "platform/qt/units.h"
#include "settings/module1.h"
#include "shown_picture.h"

namespace qb {
namespace {

using testing::pumpEvents;
using testing::shownPicture;
using testing::ShownPicture;
using testing::TempFolder;

// A started program has written its marker by then.
constexpr int kStartMilliseconds = 5000;
// How long a release is watched for a program it must not start.
constexpr int kNoStartMilliseconds = 500;

// Streams the whole file in binary into a string; a missing or unreadable file yields an empty
// string, so callers compare rather than check for errors.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A script that notes the folder it runs in and its argument count.
constexpr const char* kScript = "#!/bin/sh\nprintf '%s %s' \"$PWD\" \"$#\" > marker\n";

// Builds a bar whose launching, icons, shortcuts and event loop are real, while every other host
// service comes from the headless platform and is written to log.
class RealBar : public ::testing::Test {
protected:
  RealBar() {
    // The script must be executable so the shell can run it directly; the marker it writes lands
    // in its working folder, which marker() reads.
    script = tools.write("start.sh", kScript);
    std::filesystem::permissions(script, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    // Each field of the Button1 entry below is followed by this separator byte: the script path,
    // 1, start and start.
    const char sep = '\xFF';
    // Two sections and one button; the window geometry is in twips, 1500 being 100 pixels at 15
    // twips per pixel.
    folder.write("Quillbay.ini", "[Options]\nEnableSound=0\nWindowLeft=1500\nWindowTop=1500\n"
                                 "WindowWidth=2500\nWindowHeight=5000\nSectionNum=2\nSection1Name=Tools\n"
                                 "Section2Name=Files\n[Buttons]\nButton1=" +
                                     script + sep + "1" + sep + "start" + sep + "start" + sep + "\n");
    // The order matters: the host must be attached to the module's forms before the face is built
    // on them, and Load runs last so every control exists before the tests look up widgets.
    module = std::make_unique<Module1>(platform);
    host.attach(module->forms);
    face = std::make_unique<QtFace>(module->forms);
    // The face stops waiting once either the real loop has ended or the module has set its own
    // ended flag.
    face->setEndedQuery([this] { return loop.ended() || module->ended; });
    module->form1().Load();
    pumpEvents();
  }
  // The face goes first because it holds widgets for the module's forms; the host lets go of the
  // forms before the module holding them is destroyed.
  ~RealBar() override {
    face.reset();
    host.detach();
    module.reset();
  }

  Form1& form() { return module->form1(); }
  // An index of -1 names a control without an index; the face's widget pointer is dereferenced
  // unchecked.
  QWidget& widget(const char* name, int index = -1) { return *face->widgetOf(form().control(name, index)); }
  std::string marker() const { return tools.file("marker"); }
  // qWaitFor keeps processing events while it polls for the marker, and returns false once the
  // time runs out.
  bool started(int milliseconds) const {
    return QTest::qWaitFor([this] { return std::filesystem::exists(marker()); }, milliseconds);
  }

  TempFolder folder;
  TempFolder tools;
  std::string script;
  // log, transcript and host are declared in this order because each is built from the one before
  // it.
  std::ostringstream log;
  Transcript transcript{log};
  HeadlessPlatform host{transcript};
  // The real parts; the rest of the host records what it is asked.
  QtEventLoop loop;
  PosixShell shell;
  PosixShortcutReader shortcuts;
  // A button's icon is looked up through the shortcut reader, so a shortcut shows the icon it
  // names.
  QtIcons icons{[this](const std::string& path) { return shortcuts.read(path).icon; }};
  // Members are initialised in declaration order, so the real loop, shell, shortcuts and icons
  // already exist here. The program folder is set first so the recorded platform refers to it;
  // only those four real parts replace the recorded ones.
  Platform platform{[this] {
    host.setProgramFolder(folder.path());
    const Platform& recorded = host.platform();
    return Platform{folder.path(),
                    loop,
                    recorded.clock,
                    recorded.session,
                    recorded.drives,
                    recorded.ejector,
                    shell,
                    shortcuts,
                    icons,
                    recorded.sound,
                    recorded.tray,
                    recorded.dialogs,
                    recorded.instance,
                    recorded.files,
                    recorded.environment};
  }()};
  std::unique_ptr<Module1> module;
  std::unique_ptr<QtFace> face;
};

// Three kinds are dropped: a text file, a folder and an executable copy of /bin/true.
TEST_F(RealBar, DroppedFilesBecomeButtonsShowingTheirIcons) {
  TempFolder items;
  const std::string notes = items.write("notes.txt", "hello");
  const std::string pictures = items.file("Pictures");
  std::filesystem::create_directory(pictures);
  const std::string program = items.file("tool");
  std::filesystem::copy_file("/bin/true", program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(notes)),
                 QUrl::fromLocalFile(QString::fromStdString(pictures)),
                 QUrl::fromLocalFile(QString::fromStdString(program))});
  QWidget& background = widget("buttonBG");
  const QPoint at(30, 30);
  // The drop is sent only after the enter event has been accepted, as a real drag would require.
  QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&background, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&background, &drop);
  pumpEvents();
  // One button from the settings plus the three dropped ones.
  ASSERT_EQ(module->ButtonCount, 4);

  struct Case {
    int slot;
    QString name;
    std::string path;
  };
  // The button that was there shows its icon as well.
  for (const Case& c :
       {Case{0, QStringLiteral("start"), script}, Case{1, QStringLiteral("notes.txt"), notes},
        Case{2, QStringLiteral("Pictures"), pictures}, Case{3, QStringLiteral("tool"), program}}) {
    auto& button = static_cast<QAbstractButton&>(widget("buttonObj", c.slot));
    EXPECT_TRUE(button.isVisibleTo(button.window())) << c.path;
    EXPECT_TRUE(button.isEnabled()) << c.path;
    EXPECT_EQ(button.toolTip(), c.name) << c.path;
    EXPECT_EQ(button.text(), c.name) << c.path;
    EXPECT_EQ(form().buttonObj(c.slot).Picture().source, c.path);
    const ShownPicture shown = shownPicture(button);
    // The whole picture, with the theme's icon on its grey ground.
    EXPECT_FALSE(shown.area.isEmpty()) << c.path;
    // A theme icon on its grey ground covers more than 100 pixels; a blank picture would not.
    EXPECT_GT(shown.iconPixels, 100) << c.path;
  }
  // Each kind has its own icon.
  EXPECT_NE(imageFromPicture(form().buttonObj(1).Picture()), imageFromPicture(form().buttonObj(2).Picture()));
  EXPECT_NE(imageFromPicture(form().buttonObj(2).Picture()), imageFromPicture(form().buttonObj(3).Picture()));
}

TEST_F(RealBar, AClickStartsTheButtonsProgramInItsFolder) {
  QWidget& button = widget("buttonObj", 0);
  QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  // The program starts on release, and the marker then reads "<tools folder> 0": PWD is the
  // script's folder and $# is 0.
  QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  ASSERT_TRUE(started(kStartMilliseconds));
  // Started in its own folder, with no arguments.
  EXPECT_TRUE(
      QTest::qWaitFor([this] { return readFile(marker()) == tools.path() + " 0"; }, kStartMilliseconds))
      << readFile(marker());
  // No widget takes the focus the program parks out of sight.
  EXPECT_EQ(QApplication::focusWidget(), &button);
}

// %F expands to nothing because a click passes no files, so the script receives the single --title
// argument and the marker ends in " 1"; Path= sets the working folder.
TEST_F(RealBar, AClickOnADesktopEntryStartsItAsTheDesktopDoes) {
  // Its working folder and its name for %c come from the entry.
  const std::string entry =
      tools.write("start.desktop", "[Desktop Entry]\nType=Application\nName=Start it\nExec=\"" + script +
                                       "\" --title=%c %F\nPath=" + tools.path() + "\n");
  // The path is replaced after Load, so the click must read it only when it happens.
  module->ButtonPath[0] = entry;
  QWidget& button = widget("buttonObj", 0);
  QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  ASSERT_TRUE(started(kStartMilliseconds));
  EXPECT_TRUE(
      QTest::qWaitFor([this] { return readFile(marker()) == tools.path() + " 1"; }, kStartMilliseconds))
      << readFile(marker());
}

TEST_F(RealBar, AClickThatCannotStartSaysWhatAndWhy) {
  // This path is never created, so the start fails with the system's no-such-file reason.
  const std::string gone = tools.file("gone");
  module->ButtonPath[0] = gone;
  module->ButtonText[0] = "Gone";
  form().buttonObj(0).setToolTipText("Gone");
  QWidget& button = widget("buttonObj", 0);
  QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  pumpEvents();
  // The button is named as the user sees it; the reason is the system's.
  EXPECT_NE(log.str().find("msgbox \"Cannot start \\\"Gone\\\":\\x0ANo such file or directory."),
            std::string::npos)
      << log.str();
}

TEST_F(RealBar, ARightPressOpensTheMenuAndItsReleaseStartsNothing) {
  struct Case {
    const char* name;
    int index;
    const char* menu;
  };
  // A right press on section 1 and on button 0, each with the menu it should open.
  for (const Case& c : {Case{"sectionButton", 1, "sectionMenu"}, Case{"buttonObj", 0, "buttonMenu"}}) {
    QStringList wanted;
    for (const Control* item : form().control(c.menu).items()) {
      // Only visible items count, and a "-" caption becomes an empty string to match how
      // separators are read from the shown menu.
      if (item->Visible()) wanted << (item->Caption() == "-" ? QString() : fromBytes(item->Caption()));
    }
    QStringList shown;
    bool opened = false;
    // The timer fires the next time the event loop turns; if a menu is the active pop-up by then,
    // its entries are read and Escape closes it, otherwise opened stays false.
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      opened = true;
      for (const QAction* action : menu->actions())
        shown << (action->isSeparator() ? QString() : action->text());
      QTest::keyClick(menu, Qt::Key_Escape);
    });
    QWidget& pressed = widget(c.name, c.index);
    QTest::mousePress(&pressed, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(&pressed, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(opened) << c.name;
    EXPECT_EQ(shown, wanted) << c.name;
    // The menu records which indexed control was pressed.
    EXPECT_EQ(module->MenuIndex, c.index) << c.name;
    // The release is watched for 500 ms and must write no marker.
    EXPECT_FALSE(started(kNoStartMilliseconds)) << c.name;
    // A right press on section 1 leaves the current section at 1.
    EXPECT_EQ(module->CurrentSection, 1) << c.name;
  }
}

} // namespace
} // namespace qb
