#include "platform/qt/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "platform/qt/units.h"

namespace qb {

namespace {

// The bar may stay on top; a box without a parent could open behind it.
QWidget* dialogParent() {
  return QApplication::activeWindow();
}

} // namespace

MessageResult QtDialogs::messageBox(const std::string& text, MessageStyle style, const std::string& title) {
  QMessageBox box(dialogParent());
  box.setWindowTitle(fromBytes(title));
  box.setTextFormat(Qt::PlainText);
  box.setText(fromBytes(text));
  if (style == MessageStyle::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  const int answer = box.exec();
  if (style == MessageStyle::Ok) return MessageResult::Ok;
  return answer == QMessageBox::Yes ? MessageResult::Yes : MessageResult::No;
}

std::optional<std::string> QtDialogs::inputBox(const std::string& prompt, const std::string& title,
                                               const std::string& defaultText) {
  QInputDialog dialog(dialogParent());
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(fromBytes(title));
  dialog.setLabelText(fromBytes(prompt));
  dialog.setTextValue(fromBytes(defaultText));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return toBytes(dialog.textValue());
}

std::optional<FontChoice> QtDialogs::fontDialog(const FontRequest& request) {
  QFont initial(fromBytes(request.preset.name));
  if (request.preset.size > 0) initial.setPointSizeF(request.preset.size);
  initial.setBold(request.preset.bold);
  initial.setItalic(request.preset.italic);
  QFontDialog dialog(initial, dialogParent());
  if (!request.title.empty()) dialog.setWindowTitle(fromBytes(request.title));
  while (dialog.exec() == QDialog::Accepted) {
    const QFont chosen = dialog.selectedFont();
    const double size = chosen.pointSizeF();
    if (size < request.minSize || size > request.maxSize) {
      QMessageBox::information(
          &dialog, dialog.windowTitle(),
          QObject::tr("Size must be between %1 and %2 points.").arg(request.minSize).arg(request.maxSize));
      dialog.setCurrentFont(chosen);
      continue;
    }
    FontChoice choice;
    choice.name = toBytes(chosen.family());
    choice.size = size;
    choice.bold = chosen.bold();
    choice.italic = chosen.italic();
    return choice;
  }
  return std::nullopt;
}

std::optional<std::int32_t> QtDialogs::colorDialog() {
  const QColor color = QColorDialog::getColor(Qt::white, dialogParent());
  if (!color.isValid()) return std::nullopt;
  return valueFromColor(color);
}

std::optional<std::string> QtDialogs::fileDialog() {
  const QString path = QFileDialog::getOpenFileName(dialogParent(), QObject::tr("Open"));
  if (path.isEmpty()) return std::nullopt;
  return toPath(path);
}

} // namespace qb
