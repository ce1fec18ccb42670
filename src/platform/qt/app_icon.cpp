#include "platform/qt/app_icon.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace qb {

QIcon applicationIcon() {
  // Bare pixels, drawn at build time: no image format or scalable-picture
  // code to load or look up before the first window.
  QIcon icon;
  for (int size : kApplicationIconSizes) {
    QFile file(QStringLiteral(":/quillbay/icons/%1x%1/quillbay.argb").arg(size));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray pixels = file.readAll();
    if (pixels.size() != qsizetype{size} * size * 4) continue;
    const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), size, size,
                       QImage::Format_RGBA8888_Premultiplied);
    // fromImage copies the pixels out of `pixels` before it goes.
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

} // namespace qb
