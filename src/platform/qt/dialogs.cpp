/*
 * Puts up the program's message, input, font, colour, file, add-item and properties boxes as modal
 * Qt dialogs parented to the active window; each returns nullopt when it is not accepted.
 * iconFolders finds where the icon themes live, and the file dialog opens there.
 */
#include "platform/qt/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QInputDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>

#include "platform/qt/button_dialogs.h"
#include "platform/qt/font_chooser.h"
#include "platform/qt/units.h"

namespace qb {

namespace {

// The bar may stay on top; a box without a parent could open behind it.
QWidget* dialogParent() {
  return QApplication::activeWindow();
}

} // namespace

QStringList iconFolders() {
  QString theme = QIcon::themeName();
  // The hicolor theme counts as no theme: the fallback theme is preferred over it.
  if (theme.isEmpty() || theme == QLatin1String("hicolor")) theme = QIcon::fallbackThemeName();
  auto dataFolders = [](const char* name) {
    return QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QLatin1String(name),
                                     QStandardPaths::LocateDirectory);
  };
  // Qt's own search paths, and the desktop's where a platform without a
  // desktop theme (offscreen) names none.
  const QStringList candidates = QIcon::themeSearchPaths() + dataFolders("icons") + dataFolders("pixmaps");
  QStringList withTheme;
  QStringList others;
  for (const QString& path : candidates) {
    const QFileInfo folder(path);
    // Qt resource paths (those starting with ':') and paths that are not folders are skipped; a
    // folder reached through several paths is listed once, by its absolute path.
    if (path.startsWith(QLatin1Char(':')) || !folder.isDir()) continue;
    const QString absolute = folder.absoluteFilePath();
    if (withTheme.contains(absolute) || others.contains(absolute)) continue;
    // A folder that holds a subfolder named after the theme goes to the front list, in the order
    // the folders are met.
    if (!theme.isEmpty() && QFileInfo(absolute + QLatin1Char('/') + theme).isDir())
      withTheme.append(absolute);
    else
      others.append(absolute);
  }
  return withTheme + others;
}

MessageResult QtDialogs::messageBox(const std::string& text, MessageStyle style, const std::string& title) {
  QMessageBox box(dialogParent());
  box.setWindowTitle(fromBytes(title));
  box.setTextFormat(Qt::PlainText);
  box.setText(fromBytes(text));
  if (style == MessageStyle::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Enter answers Yes and Escape answers No.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  const int answer = box.exec();
  // An Ok box reports Ok however it was closed; a Yes/No box reports Yes only for Yes.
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
  // Accepting an empty field gives an empty string, not nullopt.
  return toBytes(dialog.textValue());
}

std::optional<FontChoice> QtDialogs::fontDialog(const FontRequest& request) {
  FontChooser dialog(request, dialogParent());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.choice();
}

std::optional<std::int32_t> QtDialogs::colorDialog(std::int32_t start) {
  const QColor color = QColorDialog::getColor(colorFromValue(start, QApplication::palette()), dialogParent());
  // QColorDialog::getColor returns an invalid colour when the user cancels.
  if (!color.isValid()) return std::nullopt;
  return valueFromColor(color);
}

std::optional<std::string> QtDialogs::fileDialog() {
  QFileDialog dialog(dialogParent(), QObject::tr("Open"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  const QStringList folders = iconFolders();
  if (!folders.isEmpty()) {
    // The dialog opens in the first folder, which holds the theme in use when any folder does, and
    // every icon folder is added to the sidebar after its usual places.
    dialog.setDirectory(folders.front());
    QList<QUrl> places = dialog.sidebarUrls();
    for (const QString& folder : folders) places.append(QUrl::fromLocalFile(folder));
    dialog.setSidebarUrls(places);
  }
  const QString allFiles = QObject::tr("All files (*)");
  dialog.setNameFilters({allFiles, QObject::tr("Image files (*.png *.svg *.svgz *.xpm *.ico)")});
  // Images are one filter among others; all files stay shown by default.
  dialog.selectNameFilter(allFiles);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return toPath(dialog.selectedFiles().constFirst());
}

std::optional<std::string> QtDialogs::addItemDialog() {
  // Either way the chooser is built on an InstalledApps, so it reads the applications again when
  // their folders change while it is open.
  AddItemChooser chooser(apps_ ? *apps_ : ownApps_, dialogParent());
  if (chooser.exec() != QDialog::Accepted) return std::nullopt;
  // Accepting without a choice still gives nullopt.
  return chooser.chosen();
}

std::optional<std::string> QtDialogs::propertiesDialog(const ButtonProperties& button) {
  PropertiesDialog dialog(button, dialogParent());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // The path field's text, whether it was changed or not.
  return toBytes(dialog.path().text());
}

} // namespace qb
