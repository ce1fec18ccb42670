// The button, section and colour menus on the real bar, with the real
// dialogs and the desktop's icons: what the user picks shows at once.

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <sstream>

#include "bar/form1.h"
#include "fixtures.h"
#include "modal_answers.h"
#include "platform/headless/headless_platform.h"
#include "platform/qt/button_dialogs.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/face.h"
#include "platform/qt/font_chooser.h"
#include "platform/qt/icons.h"
#include "platform/qt/units.h"
#include "settings/module1.h"

namespace qb {
namespace {

using testing::Answers;
using testing::pumpEvents;
using testing::TempFolder;

// Opaque red as a QRgb, alpha in the top byte; pixelsOf compares whole ARGB32 values, so the alpha
// byte must be full for a pixel to match.
constexpr QRgb kRed = 0xFFFF0000;

// Chooses the item with this caption from the pop-up menu shown.
std::function<void(QWidget*)> choose(const char* caption) {
  // The answer runs once the pop-up menu is shown; it marks the action whose text equals the
  // caption exactly, access-key ampersand included, so callers pass captions such as "Change
  // &Color", not "Change Color".
  return [caption](QWidget* shown) {
    auto* menu = qobject_cast<QMenu*>(shown);
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      // Should two actions share the caption, the later one stays active, since each match
      // replaces the one before.
      if (action->text() == QString::fromUtf8(caption)) menu->setActiveAction(action);
    }
    // With no match the answer stops here with a failure naming the caption, before any key is
    // sent.
    ASSERT_NE(menu->activeAction(), nullptr) << caption;
    // Return triggers the active action as the user's Enter would, which is what opens the dialog
    // the next answer handles.
    QTest::keyClick(menu, Qt::Key_Return);
  };
}

// Pixels of the widget as shown that have this colour.
int pixelsOf(QWidget& widget, QRgb color) {
  // grab paints the widget as it shows now, children included; converting to ARGB32 makes pixel()
  // return values comparable with a QRgb whatever format the grab came in.
  const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    // Only exact matches count, so pixels blended at the edges of a scaled picture add nothing.
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == color ? 1 : 0;
  }
  return count;
}

// The real bar over a temporary program folder holding a two-section settings file, with the real
// Qt dialogs and icons and everything else recorded by the headless host.
class MenuBar : public ::testing::Test {
protected:
  MenuBar() {
    const char sep = '\xFF';
    // LastSection=2 opens the bar on section 2, where the only button sits: path /bin/true,
    // section 2, tip "tip", caption "True", each field closed by the sep byte.
    folder.write("Quillbay.ini",
                 "[Options]\nEnableSound=0\nEnableColors=1\nWindowLeft=1500\nWindowTop=1500\n"
                 "WindowWidth=2500\nWindowHeight=5000\nSectionNum=2\nLastSection=2\n[Buttons]\n"
                 "Button1=/bin/true" +
                     std::string(1, sep) + "2" + sep + "tip" + sep + "True" + sep + "\n");
    // The module reads its settings through platform, whose initializer has already set the
    // program folder; the host attaches to the module's forms, then the face is made over them,
    // and only then is Form1 loaded.
    module = std::make_unique<Module1>(platform);
    host.attach(module->forms);
    face = std::make_unique<QtFace>(module->forms);
    module->form1().Load();
    // Lets the loaded form's queued work reach the widgets before a test looks at them.
    pumpEvents();
  }
  // Undone in reverse: the face mirroring the forms goes first, then the host's link to them, and
  // last the module that owns them.
  ~MenuBar() override {
    face.reset();
    host.detach();
    module.reset();
  }

  Form1& form() { return module->form1(); }
  // Dereferences the face's widget unchecked, so it is only for controls that have one; menus and
  // hidden command buttons do not.
  QWidget& widget(const char* name, int index = -1) { return *face->widgetOf(form().control(name, index)); }

  // A right press; its release goes to the menu it opens.
  // The menu opens on the press; the release follows once it has closed, as
  // the user's would, so that no button stays held for later tests.
  void rightPress(QWidget& target) {
    QTest::mousePress(&target, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    pumpEvents();
    QTest::mouseRelease(&target, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    pumpEvents();
  }

  // Members are built in declaration order, so folder, log, transcript, host, dialogs and icons
  // all exist before platform's initializer uses them.
  TempFolder folder;
  // Collects the transcript of what the headless host was asked to do.
  std::ostringstream log;
  Transcript transcript{log};
  HeadlessPlatform host{transcript};
  // The real dialogs and icons; the rest of the host records what it is asked.
  QtDialogs dialogs;
  QtIcons icons;
  // Built by a lambda run at once: it points the host at the temporary folder, then takes the
  // host's recorded services but puts the real icons and dialogs in their places.
  Platform platform{[this] {
    host.setProgramFolder(folder.path());
    const Platform& recorded = host.platform();
    return Platform{folder.path(),     recorded.loop,      recorded.clock,
                    recorded.session,  recorded.drives,    recorded.ejector,
                    recorded.shell,    recorded.shortcuts, icons,
                    recorded.sound,    recorded.tray,      dialogs,
                    recorded.instance, recorded.files,     recorded.environment};
  }()};
  std::unique_ptr<Module1> module;
  std::unique_ptr<QtFace> face;
};

TEST_F(MenuBar, APictureChosenAsIconShowsOnTheButtonUntilTheIconIsReset) {
  // The picture lives in a folder apart from the program folder, so the file dialog has to be
  // given a path outside the folder it opens in.
  TempFolder pictures;
  QImage red(48, 48, QImage::Format_ARGB32);
  red.fill(kRed);
  const std::string picture = pictures.file("red.png");
  ASSERT_TRUE(red.save(QString::fromStdString(picture)));
  QWidget& button = widget("buttonObj", 0);
  // Baseline: the default icon draws no pure red, so any red counted later comes from the chosen
  // picture.
  EXPECT_EQ(pixelsOf(button, kRed), 0);

  QString opened;
  // Answers are used in order: first the button's pop-up menu, then the file dialog its item
  // opens.
  Answers answers({choose("Choose Different &Icon"), [&](QWidget* dialog) {
                     auto* files = qobject_cast<QFileDialog*>(dialog);
                     ASSERT_NE(files, nullptr);
                     opened = files->directory().absolutePath();
                     // The whole path typed as the file's name, and taken at once:
                     // a file selected in another folder is lost when the
                     // dialog's own folder finishes loading after it.
                     auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                     if (!name) {
                       ADD_FAILURE() << "the file dialog has no file name field";
                       files->reject();
                       return;
                     }
                     name->setText(QString::fromStdString(picture));
                     static_cast<QDialog*>(files)->accept();
                   }});
  rightPress(button);
  EXPECT_TRUE(answers.done());
  // The dialog opened in the first of the icon folders, the value recorded before the answer typed
  // the path.
  EXPECT_EQ(opened, iconFolders().front());
  EXPECT_EQ(module->ButtonIcon[0], picture);
  // The whole 32-pixel place, less the edges the scaling may blend.
  EXPECT_GE(pixelsOf(button, kRed), 30 * 30);

  // A second menu round: resetting empties the stored icon path and the red disappears from the
  // button.
  Answers reset({choose("&Reset to Default Icon")});
  rightPress(button);
  EXPECT_TRUE(reset.done());
  EXPECT_EQ(module->ButtonIcon[0], "");
  EXPECT_EQ(pixelsOf(button, kRed), 0);
}

TEST_F(MenuBar, AButtonFontChosenInTheDialogShowsOnTheButtonsAtOnce) {
  Answers answers({choose("&Font for all buttons"), [](QWidget* dialog) {
                     auto* chooser = dynamic_cast<FontChooser*>(dialog);
                     ASSERT_NE(chooser, nullptr);
                     // Face, size typed as text and bold set on the chooser, then OK clicked
                     // through the button box as a user would.
                     chooser->faces().setCurrentFont(QFont(QStringLiteral("Liberation Serif")));
                     chooser->size().setCurrentText(QStringLiteral("9"));
                     chooser->bold().setChecked(true);
                     chooser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                   }});
  rightPress(widget("buttonObj", 0));
  EXPECT_TRUE(answers.done());
  const QFont shown = widget("buttonObj", 0).font();
  // QFontInfo gives the family actually matched, so a substituted font fails here even though the
  // requested QFont would still carry the name.
  EXPECT_EQ(QFontInfo(shown).family(), QStringLiteral("Liberation Serif"));
  EXPECT_EQ(shown.pointSizeF(), 9);
  EXPECT_TRUE(shown.bold());
  EXPECT_EQ(module->bFontName, "Liberation Serif");
}

TEST_F(MenuBar, ASectionFontKeepsTheCurrentSectionBoldOnScreen) {
  Answers answers({choose("&Font for section buttons"), [](QWidget* dialog) {
                     auto* chooser = dynamic_cast<FontChooser*>(dialog);
                     ASSERT_NE(chooser, nullptr);
                     chooser->faces().setCurrentFont(QFont(QStringLiteral("Liberation Mono")));
                     chooser->size().setCurrentText(QStringLiteral("7"));
                     chooser->bold().setChecked(false);
                     // accept() directly, not the OK button, so the other way of closing the
                     // chooser is covered too.
                     chooser->accept();
                   }});
  rightPress(widget("sectionButton", 0));
  EXPECT_TRUE(answers.done());
  // Both section buttons take the face and size; only the button of the current section is drawn
  // bold.
  for (int i = 0; i < 2; ++i) {
    const QFont shown = widget("sectionButton", i).font();
    EXPECT_EQ(QFontInfo(shown).family(), QStringLiteral("Liberation Mono")) << i;
    EXPECT_EQ(shown.pointSizeF(), 7) << i;
    // Section 2 is the current one.
    EXPECT_EQ(shown.bold(), i == 1) << i;
  }
}

TEST_F(MenuBar, AColourPickedForTheSectionShowsBehindItsButtons) {
  QWidget& background = widget("buttonBG");
  Answers answers({choose("Change &Color"), [](QWidget* dialog) {
                     auto* colors = qobject_cast<QColorDialog*>(dialog);
                     ASSERT_NE(colors, nullptr);
                     colors->setCurrentColor(QColor(kRed));
                     colors->accept();
                   }});
  rightPress(background);
  EXPECT_TRUE(answers.done());
  // The model keeps the picked red as 0x0000FF, red in the low byte, unlike QRgb where it sits
  // above green and blue.
  EXPECT_EQ(module->SectionColor[2], 0x0000FF);
  // More than half the background's pixels are exact red; the buttons drawn on it cover part of
  // the rest.
  EXPECT_GT(pixelsOf(background, kRed), background.width() * background.height() / 2);

  // The dialog opens on the colour the background shows.
  QColor opened;
  // A second round that cancels: it records the colour the dialog starts on, then rejects.
  Answers cancelled({choose("Change &Color"), [&](QWidget* dialog) {
                       auto* colors = qobject_cast<QColorDialog*>(dialog);
                       ASSERT_NE(colors, nullptr);
                       opened = colors->currentColor();
                       colors->reject();
                     }});
  rightPress(background);
  EXPECT_TRUE(cancelled.done());
  EXPECT_EQ(opened, QColor(kRed));
  // Cancelling leaves the stored colour and the drawn background as they were.
  EXPECT_EQ(module->SectionColor[2], 0x0000FF);
  EXPECT_GT(pixelsOf(background, kRed), background.width() * background.height() / 2);
}

std::string readFile(const std::string& path) {
  // Read in binary so the copies and the entry compare byte for byte.
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Sets an environment variable for one test and puts it back after.
class ScopedEnv {
public:
  // Keeps whether the variable was set apart from its value, so an unset variable is unset again
  // rather than left empty.
  ScopedEnv(const char* name, const std::string& value)
      : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, QByteArray::fromStdString(value));
  }
  ~ScopedEnv() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }
  // Not copyable: two copies would each restore the variable.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  // Only the pointer is kept, so the name must outlive the object; string literals do.
  const char* name_;
  QByteArray old_;
  bool had_;
};

TEST_F(MenuBar, AnApplicationAddedFromTheSectionMenuIsAddedAsItsDropWouldBe) {
  TempFolder data;
  std::filesystem::create_directories(data.file("applications"));
  // Three entries: two plain applications and one marked NoDisplay, which the chooser leaves out
  // of its list.
  const std::string entry = data.write(
      "applications/calc.desktop",
      "[Desktop Entry]\nType=Application\nName=Calculator\nExec=/bin/true\nIcon=accessories-calculator\n");
  data.write("applications/zed.desktop", "[Desktop Entry]\nType=Application\nName=Zed\nExec=/bin/false\n");
  data.write("applications/helper.desktop",
             "[Desktop Entry]\nType=Application\nName=Helper\nExec=/bin/true --help\nNoDisplay=true\n");
  // The data folders point only at the temporary one, and the user's own at a folder never
  // created, so these entries are the only ones found.
  ScopedEnv dirs("XDG_DATA_DIRS", data.path());
  ScopedEnv home("XDG_DATA_HOME", data.file("nothing"));

  QStringList listed;
  int shownAfterSearch = -1;
  Answers answers({choose("Add &Button\u2026"), [&](QWidget* dialog) {
                     auto* chooser = dynamic_cast<AddItemChooser*>(dialog);
                     ASSERT_NE(chooser, nullptr);
                     for (int i = 0; i < chooser->applications().count(); ++i)
                       listed.append(chooser->applications().item(i)->text());
                     // Typing "calc" hides the rows that do not match; counting unhidden rows then
                     // gives one, Calculator.
                     QTest::keyClicks(&chooser->search(), QStringLiteral("calc"));
                     shownAfterSearch = 0;
                     for (int i = 0; i < chooser->applications().count(); ++i)
                       shownAfterSearch += chooser->applications().item(i)->isHidden() ? 0 : 1;
                     chooser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                   }});
  rightPress(widget("sectionButton", 0));
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(listed, (QStringList{QStringLiteral("Calculator"), QStringLiteral("Zed")}));
  EXPECT_EQ(shownAfterSearch, 1);
  // The one button from the settings plus the one just added.
  ASSERT_EQ(module->ButtonCount, 2);

  // The same entry dropped on the same section button.
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(entry))});
  QWidget& section = widget("sectionButton", 0);
  const QPoint at(10, 10);
  QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&section, &enter);
  QDropEvent drop(at, Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&section, &drop);
  pumpEvents();
  // The drop on the same section button adds a third button.
  ASSERT_EQ(module->ButtonCount, 3);

  // Both are copies of the entry in the program folder, under the dated
  // names of one second; all else in their records is the same.
  for (int slot : {1, 2}) {
    // Slot 1 came from the menu, slot 2 from the drop.
    const auto s = static_cast<std::size_t>(slot);
    EXPECT_EQ(module->ButtonSection[s], 1) << slot;
    EXPECT_EQ(module->ButtonText[s], "Calculator") << slot;
    EXPECT_EQ(module->ButtonIcon[s], "") << slot;
    EXPECT_EQ(form().buttonObj(slot).ToolTipText(), "Calculator") << slot;
    // ButtonPath is relative to the program folder; each copy holds exactly the bytes of the
    // original entry.
    EXPECT_EQ(readFile(folder.file(module->ButtonPath[s])), readFile(entry)) << slot;
  }
  // Two copies made within one second still get different names.
  EXPECT_NE(module->ButtonPath[1], module->ButtonPath[2]);
}

TEST_F(MenuBar, ThePropertiesDialogShowsTheButtonAndChangesItsPath) {
  QString text;
  QString path;
  int editFields = 0;
  Answers answers({choose("&Properties\u2026"), [&](QWidget* dialog) {
                     auto* properties = dynamic_cast<PropertiesDialog*>(dialog);
                     ASSERT_NE(properties, nullptr);
                     path = properties->path().text();
                     // The path is the one field that takes typing; the rest is shown only.
                     editFields = static_cast<int>(properties->findChildren<QLineEdit*>().size());
                     for (auto* field : properties->findChildren<QLabel*>()) {
                       // The caption "True" shows as a label that tabbing passes over.
                       if (field->text() == QStringLiteral("True")) {
                         text = field->text();
                         EXPECT_FALSE(field->focusPolicy() & Qt::TabFocus);
                       }
                     }
                     // A new path accepted in the dialog becomes the button's path in the model.
                     properties->path().setText(QStringLiteral("/bin/false"));
                     properties->accept();
                   }});
  rightPress(widget("buttonObj", 0));
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(path, QStringLiteral("/bin/true"));
  EXPECT_EQ(text, QStringLiteral("True"));
  EXPECT_EQ(editFields, 1);
  EXPECT_EQ(module->ButtonPath[0], "/bin/false");
}

} // namespace
} // namespace qb
