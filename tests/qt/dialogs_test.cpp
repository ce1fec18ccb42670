// The modal boxes and common dialogs give the program its answers.

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "platform/qt/copy_questions.h"
#include "platform/qt/dialogs.h"

namespace qb {
namespace {

// Answers the modal dialogs that open next, one step per dialog, in order.
class Answers {
public:
  explicit Answers(std::vector<std::function<void(QWidget*)>> steps) : steps_(std::move(steps)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { answer(); });
    poll_.start(10);
  }
  bool done() const { return next_ == steps_.size(); }

private:
  void answer() {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || dialog == last_ || next_ >= steps_.size()) return;
    last_ = dialog;
    steps_[next_++](dialog);
  }

  std::vector<std::function<void(QWidget*)>> steps_;
  std::size_t next_ = 0;
  // Guarded: the next dialog may be made where the last one stood.
  QPointer<QWidget> last_;
  QTimer poll_;
};

void press(QWidget* dialog, QMessageBox::StandardButton which) {
  auto* box = qobject_cast<QMessageBox*>(dialog);
  ASSERT_NE(box, nullptr);
  box->button(which)->click();
}

TEST(QtDialogs, MessageBoxesShowTheTextUnderTheTitle) {
  QtDialogs dialogs;
  QString title;
  QString text;
  bool hasNo = true;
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

TEST(QtDialogs, ColoursComeBackWithRedInTheLowByte) {
  QtDialogs dialogs;
  Answers answers({[](QWidget* dialog) {
                     auto* colors = qobject_cast<QColorDialog*>(dialog);
                     ASSERT_NE(colors, nullptr);
                     colors->setCurrentColor(QColor(0x11, 0x22, 0x33));
                     colors->accept();
                   },
                   [](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); }});
  EXPECT_EQ(dialogs.colorDialog(), std::optional<std::int32_t>(0x332211));
  EXPECT_EQ(dialogs.colorDialog(), std::nullopt);
}

TEST(QtDialogs, FontSizesOutsideTheRangeAreRefusedUntilOneFits) {
  QtDialogs dialogs;
  FontRequest request;
  request.title = "Font for all buttons";
  request.preset = FontChoice{"Liberation Sans", 8, false, true};
  request.minSize = 4;
  request.maxSize = 9;
  QFont presetShown;
  QString note;
  auto choose = [](double size) {
    return [size](QWidget* dialog) {
      auto* fonts = qobject_cast<QFontDialog*>(dialog);
      ASSERT_NE(fonts, nullptr);
      QFont font = fonts->currentFont();
      font.setPointSizeF(size);
      // A style name would outrank the weight.
      font.setStyleName(QString());
      font.setBold(true);
      fonts->setCurrentFont(font);
      fonts->accept();
    };
  };
  Answers answers({[&](QWidget* dialog) {
                     presetShown = qobject_cast<QFontDialog*>(dialog)->currentFont();
                     choose(20)(dialog);
                   },
                   [&](QWidget* dialog) {
                     note = qobject_cast<QMessageBox*>(dialog)->text();
                     press(dialog, QMessageBox::Ok);
                   },
                   choose(9)});
  const auto chosen = dialogs.fontDialog(request);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(presetShown.family(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(presetShown.pointSizeF(), 8);
  EXPECT_TRUE(presetShown.italic());
  EXPECT_EQ(note, QStringLiteral("Size must be between 4 and 9 points."));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->name, "Liberation Sans");
  EXPECT_EQ(chosen->size, 9);
  EXPECT_TRUE(chosen->bold);
  EXPECT_TRUE(chosen->italic);
}

TEST(QtDialogs, CancelledFontDialogGivesNothing) {
  QtDialogs dialogs;
  Answers answers({[](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); }});
  EXPECT_EQ(dialogs.fontDialog(FontRequest{}), std::nullopt);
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
  EXPECT_TRUE(asked.contains(QStringLiteral("\"report.txt\""))) << asked.toStdString();
  EXPECT_FALSE(questions.overwrite("/tmp/target/report.txt"));
}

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
  EXPECT_EQ(dialog->labelText(), QStringLiteral("a"));
  dialog->cancel();
  EXPECT_FALSE(questions.progress(0.5, "/tmp/b"));
  // The next copy asks afresh.
  EXPECT_TRUE(questions.progress(0.0, "/tmp/c"));
  EXPECT_TRUE(questions.progress(1.0, {}));
}

} // namespace
} // namespace qb
