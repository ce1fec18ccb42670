// Writes the program's icon, drawn from its scalable picture, as PNG files
// of the given sizes, one folder per size, as the desktop's icon theme lays
// them out; beside each, its bare pixels (premultiplied red, green, blue and
// alpha bytes, row by row) for the program itself, which makes its window
// icon from them without reading any image format.
//
//   make_icons <picture> <folder> <size>...   writes <folder>/<size>x<size>/quillbay.png
//                                             and <folder>/<size>x<size>/quillbay.argb

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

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

} // namespace

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  const QStringList arguments = QGuiApplication::arguments();
  if (arguments.size() < 4) {
    std::fprintf(stderr, "usage: make_icons <picture> <folder> <size>...\n");
    return 2;
  }
  QSvgRenderer picture(arguments.at(1));
  if (!picture.isValid()) {
    std::fprintf(stderr, "make_icons: cannot read %s\n", qPrintable(arguments.at(1)));
    return 1;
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
