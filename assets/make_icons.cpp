// Writes the program's icon as PNG files of the given sizes, one folder per
// size, as the desktop's icon theme lays them out.
//
//   make_icons <folder> <size>...     writes <folder>/<size>x<size>/quillbay.png

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "platform/qt/app_icon.h"

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  const QStringList arguments = QGuiApplication::arguments();
  if (arguments.size() < 3) {
    std::fprintf(stderr, "usage: make_icons <folder> <size>...\n");
    return 2;
  }
  for (const QString& text : arguments.mid(2)) {
    bool ok = false;
    const int size = text.toInt(&ok);
    const QString folder = QDir(arguments.at(1)).filePath(QStringLiteral("%1x%1").arg(size));
    if (!ok || size <= 0 || !QDir().mkpath(folder) ||
        !qb::applicationIconImage(size).save(QDir(folder).filePath(QStringLiteral("quillbay.png")), "PNG")) {
      std::fprintf(stderr, "make_icons: cannot write the icon of size %s\n", qPrintable(text));
      return 1;
    }
  }
  return 0;
}
