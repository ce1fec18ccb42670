#include "platform/qt/app_icon.h"

#include <QPainter>
#include <QPixmap>

namespace qb {

namespace {

QPixmap drawBar(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const double unit = size / 16.0;
  // The window: a grey frame, a section button along the top, a grid of
  // four program buttons below.
  painter.setPen(QPen(QColor(0x40, 0x40, 0x40), unit * 0.75));
  painter.setBrush(QColor(0xC0, 0xC0, 0xC0));
  painter.drawRoundedRect(QRectF(unit * 2.5, unit * 0.5, unit * 11, unit * 15), unit, unit);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x20, 0x50, 0xA0));
  painter.drawRect(QRectF(unit * 4, unit * 2, unit * 8, unit * 2));
  const QColor colors[] = {QColor(0xD0, 0x40, 0x30), QColor(0x30, 0x90, 0x40), QColor(0xE0, 0xA0, 0x20),
                           QColor(0x60, 0x60, 0xC0)};
  for (int i = 0; i < 4; ++i) {
    painter.setBrush(colors[i]);
    painter.drawRect(
        QRectF(unit * (4 + (i % 2) * 4.5), unit * (5.5 + (i / 2) * 4.5), unit * 3.5, unit * 3.5));
  }
  return pixmap;
}

} // namespace

QIcon applicationIcon() {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48, 64}) icon.addPixmap(drawBar(size));
  return icon;
}

} // namespace qb
