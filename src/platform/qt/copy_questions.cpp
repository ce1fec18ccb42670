/*
 * Answers a shell copy's questions with Qt dialogs: a Yes/No box before a file is replaced, and
 * one progress dialog per copy, made on the first progress report and dropped when the copy ends
 * or is cancelled, so that the next copy starts with a fresh dialog.
 */
#include "platform/qt/copy_questions.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <cmath>

#include "platform/qt/units.h"

namespace qb {

namespace {

// Resolution of the progress bar: a fraction is shown in thousandths.
constexpr int kSteps = 1000;
// Quick copies show no dialog at all.
constexpr int kShowAfterMilliseconds = 500;

} // namespace

QtCopyQuestions::QtCopyQuestions() = default;

QtCopyQuestions::~QtCopyQuestions() {
  // A dialog still alive belongs to a copy that neither finished nor was cancelled; the QPointer
  // turns null once deleteLater has run, and deleting null does nothing.
  delete dialog_.data();
}

bool QtCopyQuestions::overwrite(const std::string& path) {
  const QString file = fromPath(path);
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(QObject::tr("Confirm File Replace"));
  box.setTextFormat(Qt::PlainText);
  box.setText(QObject::tr("This folder already contains a file named \"%1\".\n\nReplace the existing file?")
                  .arg(QFileInfo(file).fileName()));
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  // Enter keeps the existing file; only an answer of Yes replaces it.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

bool QtCopyQuestions::progress(double fraction, const std::string& current) {
  if (!dialog_) {
    dialog_ = new QProgressDialog(QObject::tr("Copying..."), QObject::tr("Cancel"), 0, kSteps,
                                  QApplication::activeWindow());
    dialog_->setWindowTitle(QObject::tr("Copying..."));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(kShowAfterMilliseconds);
    dialog_->setAutoClose(true);
    dialog_->setAutoReset(true);
  }
  if (dialog_->wasCanceled()) {
    finish();
    return false;
  }
  dialog_->setLabelText(QFileInfo(fromPath(current)).fileName());
  // The fraction is clamped to 0..1 and rounded, so 0.4567 gives step 457 and anything above 1
  // gives 1000.
  const int step = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kSteps));
  // A modal progress dialog runs pending events as it advances.
  dialog_->setValue(step);
  if (step >= kSteps) {
    finish();
    return true;
  }
  // Cancel may have been pressed among the events that setValue just ran.
  if (dialog_->wasCanceled()) {
    finish();
    return false;
  }
  return true;
}

void QtCopyQuestions::finish() {
  // The next copy starts with a dialog of its own, not this cancelled one.
  dialog_->deleteLater();
  dialog_.clear();
}

} // namespace qb
