#include "platform/qt/app_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace qb {

QImage applicationIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QSvgRenderer picture(QStringLiteral(":/quillbay/quillbay.svg"));
  QPainter painter(&image);
  picture.render(&painter);
  return image;
}

QIcon applicationIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64}) icon.addPixmap(QPixmap::fromImage(applicationIconImage(size)));
  return icon;
}

} // namespace qb
