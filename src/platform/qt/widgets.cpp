#include "platform/qt/widgets.h"

#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>

#include "platform/qt/units.h"

namespace qb {

const QPixmap& PaintedPicture::pixmap() {
  make();
  return pixmap_;
}

QSize PaintedPicture::size() {
  make();
  return size_;
}

void PaintedPicture::make() {
  if (!image_) return;
  const QImage image = image_();
  image_ = nullptr;
  if (image.isNull()) return;
  pixmap_ = QPixmap::fromImage(image);
  size_ = QSize(static_cast<int>(std::lround(image.width() * scale_)),
                static_cast<int>(std::lround(image.height() * scale_)));
}

CommandButtonWidget::CommandButtonWidget(QWidget* parent) : QPushButton(parent) {
  // Only Enter on a Default button presses it, as the program sets it.
  setAutoDefault(false);
}

void CommandButtonWidget::pressForAssistiveTools() {
  if (assistedPress_)
    assistedPress_();
  else
    click();
}

void CommandButtonWidget::setGraphical(bool graphical) {
  if (graphical_ == graphical) return;
  graphical_ = graphical;
  update();
}

void CommandButtonWidget::setShownPressed(bool pressed) {
  if (shownPressed_ == pressed) return;
  shownPressed_ = pressed;
  update();
}

void CommandButtonWidget::setPicture(PaintedPicture picture) {
  picture_ = std::move(picture);
  update();
}

QRect CommandButtonWidget::insideArea() const {
  QRect area = rect().adjusted(2, 2, -2, -2);
  if (isDown() || isChecked() || shownPressed_) area.translate(1, 1);
  return area;
}

bool CommandButtonWidget::showsPicture() const {
  return graphical_ && !picture_.pixmap().isNull();
}

QRect CommandButtonWidget::textArea() const {
  const QRect area = insideArea();
  // Centred as a whole, however many lines the caption wraps to.
  if (!showsPicture()) return area;
  const int textHeight = text().isEmpty() ? 0 : fontMetrics().height();
  const int gap = textHeight > 0 ? 1 : 0;
  const int pictureHeight = picture_.size().height();
  // A picture taller than the button keeps its top visible, as the caption goes below.
  const int top = std::max(area.top() + (area.height() - pictureHeight - gap - textHeight) / 2, area.top());
  return QRect(area.left(), top + pictureHeight + gap, area.width(),
               area.bottom() - top - pictureHeight - gap + 1);
}

TextFit CommandButtonWidget::shownText() const {
  return fitText(withoutAccessKeys(text()), font(), textArea().size());
}

bool CommandButtonWidget::event(QEvent* event) {
  return showWholeText(*this, *event, withoutAccessKeys(text())) || QPushButton::event(event);
}

void CommandButtonWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  if (shownPressed_) option.state |= QStyle::State_Sunken | QStyle::State_On;
  style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

  // Our own label: the style's would clip captions on buttons this small.
  const QRect textPlace = textArea();
  if (showsPicture()) {
    const QSize pictureSize = picture_.size();
    const int gap = text().isEmpty() ? 0 : 1;
    const QRect target(textPlace.left() + (textPlace.width() - pictureSize.width()) / 2,
                       textPlace.top() - gap - pictureSize.height(), pictureSize.width(),
                       pictureSize.height());
    if (isEnabled())
      painter.drawPixmap(target, picture_.pixmap());
    else
      style()->drawItemPixmap(
          &painter, target, Qt::AlignCenter,
          QIcon(picture_.pixmap()).pixmap(pictureSize, devicePixelRatio(), QIcon::Disabled));
  }
  if (!text().isEmpty()) {
    const TextFit fit = shownText();
    int flags = (showsPicture() ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignCenter) | Qt::TextShowMnemonic;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this)) flags |= Qt::TextHideMnemonic;
    // The caption as given, its access key marked, while it fits in the
    // button's font; lines made from it show every "&" as itself.
    const bool asGiven = !fit.shortened && fit.font == font();
    const QString shown = asGiven ? text() : fit.lines.join(QLatin1Char('\n'));
    if (asGiven)
      flags |= Qt::TextWordWrap;
    else
      flags &= ~(Qt::TextShowMnemonic | Qt::TextHideMnemonic);
    painter.setFont(fit.font);
    style()->drawItemText(&painter, textPlace, flags, palette(), isEnabled(), shown, QPalette::ButtonText);
  }

  // Only the keyboard's focus is framed, as the style frames it: a press of
  // the mouse gives the focus without one, before the click hands it on out
  // of sight.
  if (hasFocus() && (option.state & QStyle::State_KeyboardFocusChange)) {
    // A frame seen at once, in the desktop's highlight, however small the button.
    QPen frame(palette().color(QPalette::Highlight), 2);
    frame.setJoinStyle(Qt::MiterJoin);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

PictureWidget::PictureWidget(QWidget* parent, bool opaque) : QWidget(parent) {
  setAutoFillBackground(opaque);
  // A picture box takes the focus (a drag over the bar's background marks
  // it so); an image never does.
  if (opaque) setFocusPolicy(Qt::ClickFocus);
}

void PictureWidget::setPicture(PaintedPicture picture) {
  picture_ = std::move(picture);
  update();
}

void PictureWidget::paintEvent(QPaintEvent*) {
  if (picture_.pixmap().isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(QRect(QPoint(0, 0), picture_.size()), picture_.pixmap());
}

bool FormWindow::focusNextPrevChild(bool next) {
  // Qt passes the focus on when it hides the control that has it.
  const QWidget* focused = focusWidget();
  if (formMovesFocus_ && focused && !focused->isVisible()) return true;
  return QWidget::focusNextPrevChild(next);
}

} // namespace qb
