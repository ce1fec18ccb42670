#include "platform/qt/icons.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QStorageInfo>
#include <QStyle>

#include "platform/paths.h"
#include "platform/qt/units.h"

namespace qb {

namespace {

constexpr int kPictureSize = 36;
constexpr int kIconSize = 32;
constexpr QRgb kLightGrey = 0xFFC0C0C0;

QIcon named(const QString& name, const QIcon& fallback = QIcon()) {
  if (name.isEmpty()) return fallback;
  // Desktop entries may name an icon file instead of a theme icon.
  if (QDir::isAbsolutePath(name)) {
    const QIcon file(name);
    return file.availableSizes().isEmpty() && file.pixmap(kIconSize).isNull() ? fallback : file;
  }
  return QIcon::fromTheme(name, fallback);
}

bool isMountPoint(const QFileInfo& info) {
  const QStorageInfo storage(info.absoluteFilePath());
  return storage.isValid() && QDir(storage.rootPath()) == QDir(info.absoluteFilePath());
}

} // namespace

QtIcons::QtIcons(ShortcutIcon shortcutIcon) : shortcutIcon_(std::move(shortcutIcon)) {
  // Without a desktop session Qt knows no theme but hicolor, which holds few
  // icons; fall back to the desktop's own when it is installed.
  if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor")) {
    for (const QString& path : QIcon::themeSearchPaths()) {
      if (QFileInfo::exists(path + QLatin1String("/Adwaita/index.theme"))) {
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        break;
      }
    }
  }
}

QIcon QtIcons::themeIcon(const std::string& path) const {
  QStyle* style = QApplication::style();
  const QFileInfo info(fromPath(path));
  if (info.isDir()) {
    if (isMountPoint(info) && info.absoluteFilePath() != QLatin1String("/"))
      return named(QStringLiteral("drive-removable-media"),
                   named(QStringLiteral("drive-harddisk"), style->standardIcon(QStyle::SP_DriveHDIcon)));
    return named(QStringLiteral("folder"), style->standardIcon(QStyle::SP_DirIcon));
  }
  const QIcon fileFallback = style->standardIcon(QStyle::SP_FileIcon);
  if (shortcutIcon_ && isShortcutName(path)) {
    const QIcon shortcut = named(fromBytes(shortcutIcon_(path)));
    if (!shortcut.isNull()) return shortcut;
  }
  const QMimeDatabase mimes;
  const QMimeType mime = mimes.mimeTypeForFile(info);
  // Programs: binaries, however shared-mime-info names them, and any other
  // file with the execute bit that is no script or document.
  const bool binary = mime.inherits(QStringLiteral("application/x-executable")) ||
                      mime.inherits(QStringLiteral("application/x-sharedlib")) ||
                      mime.inherits(QStringLiteral("application/x-pie-executable"));
  if (info.isFile() && info.isExecutable() &&
      (binary || mime.name() == QLatin1String("application/octet-stream")))
    return named(QStringLiteral("application-x-executable"), fileFallback);
  return named(mime.iconName(), named(mime.genericIconName(), fileFallback));
}

Picture QtIcons::iconFor(const std::string& path) {
  QImage image(kPictureSize, kPictureSize, QImage::Format_ARGB32);
  image.fill(kLightGrey);
  const QIcon icon = themeIcon(path);
  if (!icon.isNull()) {
    QPainter painter(&image);
    const int margin = (kPictureSize - kIconSize) / 2;
    icon.paint(&painter, QRect(margin, margin, kIconSize, kIconSize));
  }
  return pictureFromImage(path, image);
}

} // namespace qb
