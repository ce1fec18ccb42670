#include "platform/qt/icons.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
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

QIcon none() {
  return {};
}

// The theme's icon `name`, else what `fallback` gives: made only then, as
// the style's own icons are slow to make.
template <class Fallback = decltype(&none)> QIcon named(const QString& name, Fallback fallback = &none) {
  if (name.isEmpty()) return fallback();
  // Desktop entries may name an icon file instead of a theme icon.
  if (QDir::isAbsolutePath(name)) {
    const QIcon file(name);
    return file.availableSizes().isEmpty() && file.pixmap(kIconSize).isNull() ? fallback() : file;
  }
  const QIcon themed = QIcon::fromTheme(name);
  return themed.isNull() || themed.availableSizes().isEmpty() ? fallback() : themed;
}

// The picture files an icon is made of.
bool isIconImage(const QString& path) {
  const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
  for (const char* type : {"image/png", "image/svg+xml", "image/svg+xml-compressed", "image/x-xpixmap",
                           "image/vnd.microsoft.icon"}) {
    if (mime.inherits(QLatin1String(type))) return true;
  }
  return false;
}

// The image of a picture file at its best for the icon's place: a scalable
// picture rendered at that size, of several pictures (an ICO file) the
// smallest that fills it, else the largest.
QImage readIconImage(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  if (reader.supportsOption(QImageIOHandler::ScaledSize) && reader.format().startsWith("svg")) {
    QSize size = reader.size();
    if (size.isValid()) reader.setScaledSize(size.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio));
  }
  QImage best;
  auto fills = [](const QImage& image) { return image.width() >= kIconSize || image.height() >= kIconSize; };
  auto area = [](const QImage& image) { return image.width() * image.height(); };
  do {
    QImage image = reader.read();
    if (image.isNull()) break;
    if (best.isNull() || (fills(image) && (!fills(best) || area(image) < area(best))) ||
        (!fills(image) && !fills(best) && area(image) > area(best)))
      best = std::move(image);
  } while (reader.jumpToNextImage());
  return best;
}

bool isMountPoint(const QFileInfo& info) {
  const QStorageInfo storage(info.absoluteFilePath());
  return storage.isValid() && QDir(storage.rootPath()) == QDir(info.absoluteFilePath());
}

} // namespace

QtIcons::QtIcons(ShortcutIcon shortcutIcon, DeferredDrawings* deferred)
    : shortcutIcon_(std::move(shortcutIcon)), deferred_(deferred) {
  // Without a desktop session Qt knows no theme but hicolor, which holds few
  // icons; fall back to the desktop's own when it is installed. Without any
  // theme it is the theme: it inherits hicolor, whose long index is then
  // read only for an icon the desktop's theme lacks.
  const auto isHicolor = [](const QString& name) {
    return name.isEmpty() || name == QLatin1String("hicolor");
  };
  if (isHicolor(QIcon::fallbackThemeName()) || isHicolor(QIcon::themeName())) {
    for (const QString& path : QIcon::themeSearchPaths()) {
      if (QFileInfo::exists(path + QLatin1String("/Adwaita/index.theme"))) {
        if (isHicolor(QIcon::fallbackThemeName())) QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        if (isHicolor(QIcon::themeName())) QIcon::setThemeName(QStringLiteral("Adwaita"));
        break;
      }
    }
  }
}

QIcon QtIcons::themeIcon(const std::string& path) const {
  const auto standard = [](QStyle::StandardPixmap which) {
    return [which] { return QApplication::style()->standardIcon(which); };
  };
  const QFileInfo info(fromPath(path));
  if (info.isDir()) {
    if (isMountPoint(info) && info.absoluteFilePath() != QLatin1String("/"))
      return named(QStringLiteral("drive-removable-media"),
                   [&] { return named(QStringLiteral("drive-harddisk"), standard(QStyle::SP_DriveHDIcon)); });
    return named(QStringLiteral("folder"), standard(QStyle::SP_DirIcon));
  }
  const auto fileFallback = standard(QStyle::SP_FileIcon);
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
  return named(mime.iconName(), [&] { return named(mime.genericIconName(), fileFallback); });
}

Picture QtIcons::chosenIconFor(const std::string& path) {
  const QString file = fromPath(path);
  if (!QFileInfo(file).isFile() || !isIconImage(file)) return iconFor(path);
  const QImage read = readIconImage(file);
  if (read.isNull()) return iconFor(path);
  const QImage scaled = read.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QImage image(kPictureSize, kPictureSize, QImage::Format_ARGB32);
  image.fill(kLightGrey);
  QPainter painter(&image);
  painter.drawImage((kPictureSize - scaled.width()) / 2, (kPictureSize - scaled.height()) / 2, scaled);
  painter.end();
  return pictureFromImage(path, image);
}

Picture QtIcons::iconFor(const std::string& path) {
  if (!deferred_) return pictureFromImage(path, drawnIcon(path));
  // The first page's icons are drawn soon, once the bar is shown.
  libraries_.load();
  return deferred_->defer(path, kPictureSize, kPictureSize, [this, path] { return drawnIcon(path); });
}

QImage QtIcons::drawnIcon(const std::string& path) const {
  QImage image(kPictureSize, kPictureSize, QImage::Format_ARGB32);
  image.fill(kLightGrey);
  const QIcon icon = themeIcon(path);
  if (!icon.isNull()) {
    QPainter painter(&image);
    const int margin = (kPictureSize - kIconSize) / 2;
    icon.paint(&painter, QRect(margin, margin, kIconSize, kIconSize));
  }
  return image;
}

} // namespace qb
