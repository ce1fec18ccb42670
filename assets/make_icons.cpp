// Writes the program's icon, drawn from its scalable picture, as PNG files
// of the given sizes, one folder per size, as the desktop's icon theme lays
// them out; beside each, its bare pixels (premultiplied red, green, blue and
// alpha bytes, row by row) for the program itself, which makes its window
// icon from them without reading any image format.
//
// For Windows it writes the icon file that quillbay.exe carries as its
// resource: one image a size, each a 32-bit bitmap with its alpha, except
// the 256-pixel one, which Windows takes as PNG.
//
//   make_icons <picture> <folder> <size>...   writes <folder>/<size>x<size>/quillbay.png
//                                             and <folder>/<size>x<size>/quillbay.argb
//   make_icons --ico <picture> <file> <size>...   writes the icon file <file>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <vector>

namespace {

// The picture drawn on a transparent square of `size` pixels.
QImage drawn(QSvgRenderer& picture, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  picture.render(&painter);
  return image;
}

bool savePixels(const QImage& image, const QString& path) {
  const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  QFile file(path);
  const auto bytes = static_cast<qint64>(pixels.sizeInBytes());
  return file.open(QIODevice::WriteOnly) &&
         file.write(reinterpret_cast<const char*>(pixels.constBits()), bytes) == bytes;
}

void appendLittleEndian(QByteArray& bytes, quint32 value, int width) {
  for (int i = 0; i < width; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// An image as an icon file holds it: a bitmap's header of twice the height
// (the colours, then the transparency mask), the colours bottom row first as
// blue, green, red and alpha, and a mask of zeros (the alpha rules).
QByteArray iconBitmap(const QImage& image) {
  const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
  const int size = pixels.width();
  const int maskRowBytes = ((size + 31) / 32) * 4;
  QByteArray bytes;
  appendLittleEndian(bytes, 40, 4);
  appendLittleEndian(bytes, static_cast<quint32>(size), 4);
  appendLittleEndian(bytes, static_cast<quint32>(2 * size), 4);
  appendLittleEndian(bytes, 1, 2);
  appendLittleEndian(bytes, 32, 2);
  appendLittleEndian(bytes, 0, 4);
  appendLittleEndian(bytes, static_cast<quint32>(size * size * 4 + maskRowBytes * size), 4);
  for (int i = 0; i < 4; ++i) appendLittleEndian(bytes, 0, 4);
  for (int y = size - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < size; ++x) appendLittleEndian(bytes, row[x], 4);
  }
  bytes.append(QByteArray(maskRowBytes * size, '\0'));
  return bytes;
}

QByteArray iconPng(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The icon file: its header, one entry a size, then the images.
bool saveIconFile(QSvgRenderer& picture, const std::vector<int>& sizes, const QString& path) {
  std::vector<QByteArray> images;
  for (int size : sizes) {
    const QImage image = drawn(picture, size);
    images.push_back(size >= 256 ? iconPng(image) : iconBitmap(image));
  }
  QByteArray file;
  appendLittleEndian(file, 0, 2);
  appendLittleEndian(file, 1, 2);
  appendLittleEndian(file, static_cast<quint32>(sizes.size()), 2);
  auto offset = static_cast<quint32>(6 + 16 * sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    // A size of 256 is written as 0.
    const auto side = static_cast<quint32>(sizes[i] >= 256 ? 0 : sizes[i]);
    appendLittleEndian(file, side, 1);
    appendLittleEndian(file, side, 1);
    appendLittleEndian(file, 0, 2);
    appendLittleEndian(file, 1, 2);
    appendLittleEndian(file, 32, 2);
    appendLittleEndian(file, static_cast<quint32>(images[i].size()), 4);
    appendLittleEndian(file, offset, 4);
    offset += static_cast<quint32>(images[i].size());
  }
  for (const QByteArray& image : images) file.append(image);
  QFile out(path);
  return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

// The sizes given, each from 1 to 256 pixels; none when one is not.
std::vector<int> sizesOf(const QStringList& texts) {
  std::vector<int> sizes;
  for (const QString& text : texts) {
    bool ok = false;
    const int size = text.toInt(&ok);
    if (!ok || size <= 0 || size > 256) return {};
    sizes.push_back(size);
  }
  return sizes;
}

} // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  QStringList arguments = QGuiApplication::arguments();
  const bool iconFile = arguments.size() > 1 && arguments.at(1) == QStringLiteral("--ico");
  if (iconFile) arguments.removeAt(1);
  if (arguments.size() < 4) {
    std::fprintf(stderr, "usage: make_icons [--ico] <picture> <folder or file> <size>...\n");
    return 2;
  }
  QSvgRenderer picture(arguments.at(1));
  if (!picture.isValid()) {
    std::fprintf(stderr, "make_icons: cannot read %s\n", qPrintable(arguments.at(1)));
    return 1;
  }
  if (iconFile) {
    const std::vector<int> sizes = sizesOf(arguments.mid(3));
    if (sizes.empty() || !saveIconFile(picture, sizes, arguments.at(2))) {
      std::fprintf(stderr, "make_icons: cannot write the icon file %s\n", qPrintable(arguments.at(2)));
      return 1;
    }
    return 0;
  }
  for (const QString& text : arguments.mid(3)) {
    bool ok = false;
    const int size = text.toInt(&ok);
    const QString folder = QDir(arguments.at(2)).filePath(QStringLiteral("%1x%1").arg(size));
    if (!ok || size <= 0 || !QDir().mkpath(folder)) {
      std::fprintf(stderr, "make_icons: cannot write the icon of size %s\n", qPrintable(text));
      return 1;
    }
    const QImage image = drawn(picture, size);
    if (!image.save(QDir(folder).filePath(QStringLiteral("quillbay.png")), "PNG") ||
        !savePixels(image, QDir(folder).filePath(QStringLiteral("quillbay.argb")))) {
      std::fprintf(stderr, "make_icons: cannot write the icon of size %s\n", qPrintable(text));
      return 1;
    }
  }
  return 0;
}
