#include "platform/qt/icons.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QScreen>
#include <QStorageInfo>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "platform/paths.h"
#include "platform/qt/units.h"

namespace qb {

namespace {

constexpr int kPictureSize = 36;
constexpr int kIconSize = 32;
// The desktop's icons are drawn for 96 dpi: a pixel covers 15 twips.
constexpr double kTwipsPerIconPixel = 15;

// Pixels of the device for `pixels` of the screen at `ratio`.
int devicePixels(int pixels, double ratio) {
  return std::max(pixels, static_cast<int>(std::lround(pixels * ratio)));
}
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
QImage readIconImage(const QString& path, int iconSize) {
  QImageReader reader(path);
  reader.setAutoTransform(true);
  if (reader.supportsOption(QImageIOHandler::ScaledSize) && reader.format().startsWith("svg")) {
    QSize size = reader.size();
    if (size.isValid()) reader.setScaledSize(size.scaled(iconSize, iconSize, Qt::KeepAspectRatio));
  }
  QImage best;
  auto fills = [iconSize](const QImage& image) {
    return image.width() >= iconSize || image.height() >= iconSize;
  };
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

QtIcons::QtIcons(ShortcutIcon shortcutIcon, DeferredDrawings* deferred, ProgramIcon programIcon)
    : shortcutIcon_(std::move(shortcutIcon)), deferred_(deferred), programIcon_(std::move(programIcon)) {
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
      (binary || mime.name() == QLatin1String("application/octet-stream"))) {
    // A program without an icon of its own has that of the application that starts it.
    if (programIcon_) {
      const QIcon own = named(fromBytes(programIcon_(path)));
      if (!own.isNull()) return own;
    }
    return named(QStringLiteral("application-x-executable"), fileFallback);
  }
  return named(mime.iconName(), [&] { return named(mime.genericIconName(), fileFallback); });
}

double QtIcons::pixelRatio() const {
  if (pixelRatio_ > 0) return pixelRatio_;
  double largest = 1;
  for (const QScreen* screen : QGuiApplication::screens())
    largest = std::max(largest, screen->devicePixelRatio());
  return largest;
}

Picture QtIcons::pictureOf(const std::string& path, const QImage& image) const {
  Picture picture = pictureFromImage(path, image);
  picture.twipsPerPixel = kTwipsPerIconPixel * kPictureSize / std::max(1, image.width());
  return picture;
}

Picture QtIcons::chosenIconFor(const std::string& path) {
  const QString file = fromPath(path);
  if (!QFileInfo(file).isFile() || !isIconImage(file)) return iconFor(path);
  const int iconSize = devicePixels(kIconSize, pixelRatio());
  const QImage read = readIconImage(file, iconSize);
  if (read.isNull()) return iconFor(path);
  const QImage scaled = read.scaled(iconSize, iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  const int pictureSize = devicePixels(kPictureSize, pixelRatio());
  QImage image(pictureSize, pictureSize, QImage::Format_ARGB32);
  image.fill(kLightGrey);
  QPainter painter(&image);
  painter.drawImage((pictureSize - scaled.width()) / 2, (pictureSize - scaled.height()) / 2, scaled);
  painter.end();
  return pictureOf(path, image);
}

void QtIcons::prepare() {
  libraries_.load();
}

Picture QtIcons::iconFor(const std::string& path) {
  const double ratio = pixelRatio();
  if (!deferred_) return pictureOf(path, drawnIcon(path, ratio));
  // The first page's icons are drawn soon, once the bar is shown.
  libraries_.load();
  const int pictureSize = devicePixels(kPictureSize, ratio);
  Picture picture = deferred_->defer(path, pictureSize, pictureSize,
                                     [this, path, ratio] { return drawnIcon(path, ratio); });
  picture.twipsPerPixel = kTwipsPerIconPixel * kPictureSize / pictureSize;
  return picture;
}

QImage QtIcons::drawnIcon(const std::string& path, double ratio) const {
  const int pictureSize = devicePixels(kPictureSize, ratio);
  const int iconSize = devicePixels(kIconSize, ratio);
  QImage image(pictureSize, pictureSize, QImage::Format_ARGB32);
  image.fill(kLightGrey);
  const QIcon icon = themeIcon(path);
  if (!icon.isNull()) {
    // The theme's image for this many device pixels: a scalable one drawn
    // at that size, or a larger one made smaller, never a small one enlarged
    // where a better one exists.
    const QPixmap pixmap = icon.pixmap(QSize(iconSize, iconSize), 1.0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize shown = pixmap.size().scaled(iconSize, iconSize, Qt::KeepAspectRatio);
    painter.drawPixmap(
        QRect(QPoint((pictureSize - shown.width()) / 2, (pictureSize - shown.height()) / 2), shown), pixmap);
  }
  return image;
}

} // namespace qb
