// The modal boxes and common dialogs give the program its answers.

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "fixtures.h"
#include "modal_answers.h"
#include "platform/qt/button_dialogs.h"
#include "platform/qt/copy_questions.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/font_chooser.h"
#include "support/temp_folder.h"

namespace qb {
namespace {

using testing::Answers;

// ASSERT_NE returns early from this void helper when the dialog is not a message box, so click is
// never called on a null box.
void press(QWidget* dialog, QMessageBox::StandardButton which) {
  auto* box = qobject_cast<QMessageBox*>(dialog);
  ASSERT_NE(box, nullptr);
  box->button(which)->click();
}

TEST(QtDialogs, MessageBoxesShowTheTextUnderTheTitle) {
  QtDialogs dialogs;
  QString title;
  QString text;
  // This starts true, so the test fails unless the handler ran and found no No button.
  bool hasNo = true;
  // Each handler answers one modal dialog, in the order the dialogs appear. done() is used to
  // check that all handlers were used.
  Answers answers({[&](QWidget* dialog) {
    title = dialog->windowTitle();
    text = qobject_cast<QMessageBox*>(dialog)->text();
    hasNo = qobject_cast<QMessageBox*>(dialog)->button(QMessageBox::No) != nullptr;
    press(dialog, QMessageBox::Ok);
  }});
  EXPECT_EQ(dialogs.messageBox("Copy operation <b>Failed</b>", MessageStyle::Ok, "Ostra Quillbay"),
            MessageResult::Ok);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(title, QStringLiteral("Ostra Quillbay"));
  // Shown as plain text: the program's texts are no markup.
  EXPECT_EQ(text, QStringLiteral("Copy operation <b>Failed</b>"));
  EXPECT_FALSE(hasNo);
}

TEST(QtDialogs, QuestionsAnswerYesOrNo) {
  QtDialogs dialogs;
  for (const auto& [button, result] :
       {std::pair{QMessageBox::Yes, MessageResult::Yes}, std::pair{QMessageBox::No, MessageResult::No}}) {
    // An init-capture copies the structured binding, because before C++20 a lambda cannot capture
    // a binding directly.
    Answers answers({[button = button](QWidget* dialog) { press(dialog, button); }});
    EXPECT_EQ(
        dialogs.messageBox("Delete this section and all its Buttons?", MessageStyle::YesNo, "Confirmation"),
        result);
  }
}

TEST(QtDialogs, InputBoxGivesTheTextOrNothingOnCancel) {
  QtDialogs dialogs;
  QString prompt;
  QString preset;
  Answers answers({[&](QWidget* dialog) {
                     auto* input = qobject_cast<QInputDialog*>(dialog);
                     ASSERT_NE(input, nullptr);
                     prompt = input->labelText();
                     preset = input->textValue();
                     // The answer contains an é, which must come back as its UTF-8 bytes C3 A9.
                     input->setTextValue(QStringLiteral(u"Café"));
                     input->accept();
                   },
                   [](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); }});
  EXPECT_EQ(dialogs.inputBox("Enter a name for the new section...", "New Section", "Section 2"),
            std::optional<std::string>("Caf\xC3\xA9"));
  EXPECT_EQ(prompt, QStringLiteral("Enter a name for the new section..."));
  EXPECT_EQ(preset, QStringLiteral("Section 2"));
  EXPECT_EQ(dialogs.inputBox("Enter a name for the new section...", "New Section", "Section 2"),
            std::nullopt);
}

TEST(QtDialogs, ThePickerStartsAtTheColourGivenAndGivesRedInTheLowByte) {
  QtDialogs dialogs;
  std::vector<QColor> shown;
  auto note = [&](QWidget* dialog) {
    auto* colors = qobject_cast<QColorDialog*>(dialog);
    EXPECT_NE(colors, nullptr);
    if (colors) shown.push_back(colors->currentColor());
    return colors;
  };
  Answers answers({[&](QWidget* dialog) {
                     if (auto* colors = note(dialog)) {
                       colors->setCurrentColor(QColor(0x11, 0x22, 0x33));
                       colors->accept();
                     }
                   },
                   [&](QWidget* dialog) {
                     if (auto* colors = note(dialog)) {
                       colors->setCurrentColor(QColor(0x44, 0x55, 0x66));
                       colors->reject();
                     }
                   }});
  // Colours pass with red in the low byte. Picking QColor(0x11, 0x22, 0x33) returns 0x332211, and
  // the rejected second dialog returns nullopt.
  EXPECT_EQ(dialogs.colorDialog(0x808080), std::optional<std::int32_t>(0x332211));
  EXPECT_EQ(dialogs.colorDialog(0x0000FF), std::nullopt);
  // The initial colours show the reverse mapping: 0x808080 opens at grey, and 0x0000FF opens at
  // pure red.
  EXPECT_EQ(shown, (std::vector<QColor>{QColor(0x80, 0x80, 0x80), QColor(0xFF, 0, 0)}));
}

// The preset is 8 point, not bold and italic, with sizes limited to 4 through 9.
FontRequest buttonFontRequest() {
  FontRequest request;
  request.title = "Set Button Font";
  request.preset = FontChoice{"Liberation Sans", 8, false, true};
  request.minSize = 4;
  request.maxSize = 9;
  request.flags = 0x2403;
  return request;
}

TEST(QtDialogs, TheFontDialogShowsThePresetAndGivesTheChoice) {
  QtDialogs dialogs;
  QString title;
  FontChoice preset;
  Answers answers({[&](QWidget* dialog) {
    auto* chooser = dynamic_cast<FontChooser*>(dialog);
    ASSERT_NE(chooser, nullptr);
    title = chooser->windowTitle();
    preset = chooser->choice();
    // The handler changes the face, size and bold setting and leaves italic alone. That is why the
    // choice comes back still italic.
    chooser->faces().setCurrentFont(QFont(QStringLiteral("Liberation Serif")));
    chooser->size().lineEdit()->selectAll();
    QTest::keyClicks(chooser->size().lineEdit(), QStringLiteral("8.5"));
    chooser->bold().setChecked(true);
    chooser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  }});
  const auto chosen = dialogs.fontDialog(buttonFontRequest());
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(title, QStringLiteral("Set Button Font"));
  EXPECT_EQ(preset.name, "Liberation Sans");
  EXPECT_EQ(preset.size, 8);
  EXPECT_FALSE(preset.bold);
  EXPECT_TRUE(preset.italic);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->name, "Liberation Serif");
  EXPECT_EQ(chosen->size, 8.5);
  EXPECT_TRUE(chosen->bold);
  EXPECT_TRUE(chosen->italic);
}

TEST(QtDialogs, TheFontDialogRefusesASizeOutsideItsLimitsWithItsOwnMessage) {
  struct Case {
    QString typed;
    bool refused;
    double size;
  };
  // The limits are inclusive. Here 14, 3 and 9.5 fall outside 4 to 9 and leave the preset size 8,
  // while 6.5, 4 and 9 are accepted as typed.
  for (const Case& c : {Case{QStringLiteral("14"), true, 8}, Case{QStringLiteral("3"), true, 8},
                        Case{QStringLiteral("9.5"), true, 8}, Case{QStringLiteral("6.5"), false, 6.5},
                        Case{QStringLiteral("4"), false, 4}, Case{QStringLiteral("9"), false, 9}}) {
    SCOPED_TRACE(c.typed.toStdString());
    FontChooser chooser(buttonFontRequest(), nullptr);
    chooser.size().lineEdit()->selectAll();
    QTest::keyClicks(chooser.size().lineEdit(), c.typed);
    // The whole number is taken as typed, never cut to a digit.
    EXPECT_EQ(chooser.size().currentText(), c.typed);
    QString message;
    QString title;
    Answers answers({[&](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      message = box->text();
      title = box->windowTitle();
      box->button(QMessageBox::Ok)->click();
    }});
    // The chooser is shown first so that isVisible can tell whether a refused size keeps it open.
    chooser.show();
    chooser.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    if (c.refused) {
      EXPECT_TRUE(answers.done());
      EXPECT_EQ(message, QStringLiteral("Size must be between 4 and 9 points."));
      EXPECT_EQ(title, QStringLiteral("Set Button Font"));
      // The dialog stays open for another size.
      EXPECT_TRUE(chooser.isVisible());
      // A refused size neither accepts nor closes the dialog, so its result stays Rejected.
      EXPECT_EQ(chooser.result(), QDialog::Rejected);
    } else {
      // No message box appears for an accepted size, so the single handler stays unused.
      EXPECT_FALSE(answers.done());
      EXPECT_EQ(chooser.result(), QDialog::Accepted);
    }
    EXPECT_EQ(chooser.choice().size, c.size);
  }
  // The list offers the sizes inside the limits; a preset outside them shows as the nearest limit.
  FontChooser chooser(buttonFontRequest(), nullptr);
  // The six entries run from the lower limit 4 to the upper limit 9.
  EXPECT_EQ(chooser.size().count(), 6);
  EXPECT_EQ(chooser.size().itemText(0), QStringLiteral("4"));
  EXPECT_EQ(chooser.size().itemText(5), QStringLiteral("9"));
  FontRequest large = buttonFontRequest();
  large.preset.size = 20;
  // A preset of 20 lies above the upper limit, so it shows as 9.
  EXPECT_EQ(FontChooser(large, nullptr).choice().size, 9);
}

TEST(QtDialogs, TheFontDialogOffersOnlyFacesThatWriteLatin) {
  FontRequest request = buttonFontRequest();
  // With the preset name cleared, the face list still has to select some entry.
  request.preset.name.clear();
  FontChooser chooser(request, nullptr);
  QFontComboBox& faces = chooser.faces();
  EXPECT_EQ(faces.writingSystem(), QFontDatabase::Latin);
  EXPECT_FALSE(faces.isEditable());
  ASSERT_GT(faces.count(), 0);
  // An empty preset shows a face all the same.
  EXPECT_GE(faces.currentIndex(), 0);
  for (int i = 0; i < faces.count(); ++i)
    EXPECT_TRUE(QFontDatabase::writingSystems(faces.itemText(i)).contains(QFontDatabase::Latin))
        << faces.itemText(i).toStdString();
  // Each installed family without Latin script is checked, and none of them may appear in the face
  // list.
  for (const QString& family : QFontDatabase::families()) {
    if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin)) {
      EXPECT_EQ(faces.findText(family), -1) << family.toStdString();
    }
  }
}

TEST(QtDialogs, CancelledFontDialogGivesNothing) {
  QtDialogs dialogs;
  Answers answers({[](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); }});
  EXPECT_EQ(dialogs.fontDialog(buttonFontRequest()), std::nullopt);
}

TEST(QtDialogs, TheFileDialogOpensWhereIconsLiveShowingAllFiles) {
  testing::TempFolder folder;
  // Only the file name matters here, so the content need not be a real image.
  const std::string picture = folder.write("mine.png", "not really");
  QtDialogs dialogs;
  QString opened;
  QStringList filters;
  QString selectedFilter;
  Answers answers({[&](QWidget* dialog) {
                     auto* files = qobject_cast<QFileDialog*>(dialog);
                     ASSERT_NE(files, nullptr);
                     opened = files->directory().absolutePath();
                     filters = files->nameFilters();
                     selectedFilter = files->selectedNameFilter();
                     files->selectFile(QString::fromStdString(picture));
                     static_cast<QDialog*>(files)->accept();
                   },
                   [](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); }});
  // The first call accepts the selected file and returns its path. The second call is rejected and
  // returns nullopt.
  EXPECT_EQ(dialogs.fileDialog(), std::optional<std::string>(picture));
  EXPECT_EQ(dialogs.fileDialog(), std::nullopt);
  const QStringList folders = iconFolders();
  ASSERT_FALSE(folders.isEmpty());
  // The directory is recorded when the first dialog opens, and it must be the first of the icon
  // folders.
  EXPECT_EQ(opened, folders.front());
  EXPECT_EQ(filters, (QStringList{QStringLiteral("All files (*)"),
                                  QStringLiteral("Image files (*.png *.svg *.svgz *.xpm *.ico)")}));
  // Both filters are offered, but the dialog opens on All files.
  EXPECT_EQ(selectedFilter, QStringLiteral("All files (*)"));
}

TEST(QtDialogs, IconFoldersAreTheIconThemeAndPixmapFolders) {
  const QStringList folders = iconFolders();
  // Installed with the icon themes the bar uses.
  EXPECT_TRUE(folders.contains(QStringLiteral("/usr/share/icons"))) << folders.join(' ').toStdString();
  for (const QString& folder : folders) {
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    // No folder is listed twice.
    EXPECT_EQ(folders.count(folder), 1) << folder.toStdString();
  }
}

// The names the chooser's list shows, in its order.
QStringList shownApplications(const AddItemChooser& chooser) {
  QStringList names;
  for (int i = 0; i < chooser.applications().count(); ++i) {
    const QListWidgetItem* item = chooser.applications().item(i);
    // Search hides items instead of removing them, so the count of items can exceed the number of
    // names shown.
    if (!item->isHidden()) names.append(item->text());
  }
  return names;
}

// A search shows the name that is the search first, then the names that
// start with it, then the rest that hold it; one that finds nothing says so.
// The search field is named, and tells a screen reader what is selected.
TEST(AddItemChooserTest, ExactAndPrefixMatchesComeFirstAndNoMatchIsSaid) {
  std::vector<InstalledApp> apps;
  for (const char* name : {"Text Editor", "Editor Pro", "Calculator", "Editor", "Hex editor"}) {
    InstalledApp app;
    app.name = name;
    app.entry = std::string("/apps/") + name + ".desktop";
    apps.push_back(app);
  }
  AddItemChooser chooser(apps, nullptr);
  const auto shown = [&chooser] { return shownApplications(chooser); };
  QPushButton* add = chooser.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
  EXPECT_EQ(chooser.search().accessibleName(), QStringLiteral("Search applications"));
  // Before any search, every name is shown in alphabetical order.
  EXPECT_EQ(shown(), (QStringList{"Calculator", "Editor", "Editor Pro", "Hex editor", "Text Editor"}));
  EXPECT_TRUE(chooser.noMatch().isHidden());

  QTest::keyClicks(&chooser.search(), QStringLiteral("editor"));
  // Matching ignores case. For "editor", the exact match Editor comes first, then Editor Pro which
  // starts with it, then Hex editor and Text Editor which contain it.
  EXPECT_EQ(shown(), (QStringList{"Editor", "Editor Pro", "Hex editor", "Text Editor"}));
  // The first name shown becomes the selection, and the search field's accessible description
  // repeats it.
  EXPECT_EQ(chooser.applications().currentItem()->text(), QStringLiteral("Editor"));
  EXPECT_EQ(chooser.search().accessibleDescription(), QStringLiteral("Editor"));
  EXPECT_TRUE(chooser.noMatch().isHidden());
  EXPECT_TRUE(add->isEnabled());

  chooser.search().setText(QStringLiteral("edit"));
  // No name is exactly "edit", so the list starts with the names that begin with it.
  EXPECT_EQ(shown(), (QStringList{"Editor", "Editor Pro", "Hex editor", "Text Editor"}));
  chooser.search().setText(QStringLiteral("text"));
  EXPECT_EQ(shown(), (QStringList{"Text Editor"}));
  EXPECT_EQ(chooser.search().accessibleDescription(), QStringLiteral("Text Editor"));

  chooser.search().setText(QStringLiteral("spreadsheet"));
  EXPECT_TRUE(shown().isEmpty());
  EXPECT_FALSE(chooser.noMatch().isHidden());
  EXPECT_EQ(chooser.noMatch().text(), QStringLiteral("No programs match"));
  EXPECT_EQ(chooser.search().accessibleDescription(), QStringLiteral("No programs match"));
  // With nothing to pick, the Ok button is disabled.
  EXPECT_FALSE(add->isEnabled());

  chooser.search().clear();
  EXPECT_EQ(shown().size(), 5);
  EXPECT_TRUE(chooser.noMatch().isHidden());
}

// A program installed while the chooser is open appears in it, and one
// removed goes, the search and the selection kept.
TEST(AddItemChooserTest, FollowsTheApplicationsWhileItIsOpen) {
  test::TempFolder data;
  std::filesystem::create_directory(data.file("applications"));
  const auto install = [&data](const char* file, const char* name) {
    data.write(std::string("applications/") + file,
               std::string("[Desktop Entry]\nType=Application\nExec=/bin/true\nName=") + name + "\n");
  };
  install("calculator.desktop", "Calculator");
  install("calendar.desktop", "Calendar");
  install("editor.desktop", "Editor");
  InstalledApps installed({data.file("applications")});
  AddItemChooser chooser(installed, nullptr);
  const auto shown = [&chooser] { return shownApplications(chooser); };
  const auto selected = [&chooser] {
    const QListWidgetItem* item = chooser.applications().currentItem();
    return item ? item->text() : QString();
  };
  QTest::keyClicks(&chooser.search(), QStringLiteral("cal"));
  chooser.applications().setCurrentRow(1);
  ASSERT_EQ(selected(), QStringLiteral("Calendar"))
      << shown().join(' ').toStdString() << " of " << chooser.applications().count();

  install("calcium.desktop", "Calcium");
  // qWaitFor keeps the event loop running for up to 3000 ms, so the chooser can react to the new
  // desktop file.
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown().size() == 3; }, 3000)) << shown().join(' ').toStdString();
  EXPECT_EQ(shown(), (QStringList{"Calcium", "Calculator", "Calendar"}));
  EXPECT_EQ(chooser.search().text(), QStringLiteral("cal"));
  // Calendar was row 1 and is now row 2, because Calcium sorts ahead of it. The selection follows
  // the item, not the row.
  EXPECT_EQ(selected(), QStringLiteral("Calendar"));

  std::filesystem::remove(data.file("applications/calculator.desktop"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown().size() == 2; }, 3000)) << shown().join(' ').toStdString();
  EXPECT_EQ(selected(), QStringLiteral("Calendar"));
  // Three items remain: Calcium, Calendar and Editor. Editor is hidden by the search, so only two
  // names are shown.
  EXPECT_EQ(chooser.applications().count(), 3);
}

TEST(QtCopyQuestions, ReplacingAFileIsTheUsersChoice) {
  QtCopyQuestions questions;
  QString asked;
  Answers answers({[&](QWidget* dialog) {
                     asked = qobject_cast<QMessageBox*>(dialog)->text();
                     press(dialog, QMessageBox::Yes);
                   },
                   [](QWidget* dialog) { press(dialog, QMessageBox::No); }});
  EXPECT_TRUE(questions.overwrite("/tmp/target/report.txt"));
  // The question names only the file, in quotes, without its folder.
  EXPECT_TRUE(asked.contains(QStringLiteral("\"report.txt\""))) << asked.toStdString();
  // The second handler presses No, so overwrite returns false.
  EXPECT_FALSE(questions.overwrite("/tmp/target/report.txt"));
}

// This returns the first top-level progress dialog, or nullptr if none is open.
QProgressDialog* progressDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QProgressDialog*>(widget)) return dialog;
  }
  return nullptr;
}

TEST(QtCopyQuestions, CancellingStopsThisCopyOnly) {
  QtCopyQuestions questions;
  EXPECT_TRUE(questions.progress(0.1, "/tmp/a"));
  QProgressDialog* dialog = progressDialog();
  ASSERT_NE(dialog, nullptr);
  // The label shows the file name from the path, not the whole path.
  EXPECT_EQ(dialog->labelText(), QStringLiteral("a"));
  dialog->cancel();
  // After the user cancels, the next progress call on the same copy returns false.
  EXPECT_FALSE(questions.progress(0.5, "/tmp/b"));
  // The next copy asks afresh.
  EXPECT_TRUE(questions.progress(0.0, "/tmp/c"));
  // A fraction of 1.0 with no path still returns true.
  EXPECT_TRUE(questions.progress(1.0, {}));
}

} // namespace
} // namespace qb
