#include "platform/qt/widgets.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace qb {

CommandButtonWidget::CommandButtonWidget(QWidget* parent) : QPushButton(parent) {
  // Only Enter on a Default button presses it, as the program sets it.
  setAutoDefault(false);
}

void CommandButtonWidget::setGraphical(bool graphical) {
  if (graphical_ == graphical) return;
  graphical_ = graphical;
  update();
}

void CommandButtonWidget::setPicture(const QPixmap& picture, QSize size) {
  picture_ = picture;
  pictureSize_ = size;
  update();
}

void CommandButtonWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

  // Our own label: the style's would clip captions on buttons this small.
  QRect area = rect().adjusted(2, 2, -2, -2);
  if (isDown() || isChecked()) area.translate(1, 1);
  const bool showPicture = graphical_ && !picture_.isNull();
  const QString caption = text();
  const int textHeight = caption.isEmpty() ? 0 : fontMetrics().height();
  const int gap = showPicture && textHeight > 0 ? 1 : 0;
  const int blockHeight = (showPicture ? pictureSize_.height() : 0) + gap + textHeight;
  int top = area.top() + (area.height() - blockHeight) / 2;
  if (showPicture) {
    // A picture taller than the button keeps its top visible, as the caption goes below.
    top = std::max(top, area.top());
    const QRect target(area.left() + (area.width() - pictureSize_.width()) / 2, top, pictureSize_.width(),
                       pictureSize_.height());
    if (isEnabled())
      painter.drawPixmap(target, picture_);
    else
      style()->drawItemPixmap(&painter, target, Qt::AlignCenter,
                              QIcon(picture_).pixmap(pictureSize_, devicePixelRatio(), QIcon::Disabled));
    top += pictureSize_.height() + gap;
  }
  if (textHeight > 0) {
    int flags = Qt::AlignHCenter | Qt::TextShowMnemonic | Qt::TextWordWrap;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this)) flags |= Qt::TextHideMnemonic;
    QRect textArea(area.left(), top, area.width(), area.bottom() - top + 1);
    if (!showPicture) {
      // Centred as a whole, however many lines the caption wraps to.
      textArea = area;
      flags = (flags & ~Qt::AlignHCenter) | Qt::AlignCenter;
    }
    style()->drawItemText(&painter, textArea, flags, palette(), isEnabled(), caption, QPalette::ButtonText);
  }

  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(3, 3, -3, -3);
    focus.backgroundColor = palette().color(QPalette::Button);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

PictureWidget::PictureWidget(QWidget* parent, bool opaque) : QWidget(parent) {
  setAutoFillBackground(opaque);
  // A picture box takes the focus (a drag over the bar's background marks
  // it so); an image never does.
  if (opaque) setFocusPolicy(Qt::ClickFocus);
}

void PictureWidget::setPicture(const QPixmap& picture, QSize size) {
  picture_ = picture;
  pictureSize_ = size;
  update();
}

void PictureWidget::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(QRect(QPoint(0, 0), pictureSize_), picture_);
}

} // namespace qb
