#include "platform/qt/widgets.h"

#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <cmath>

#include "platform/qt/units.h"

namespace qb {

QStringList captionLines(const QString& caption, const QFont& font, QSize area) {
  const QFontMetrics metrics(font);
  const QString plain = withoutAccessKeys(caption);
  const int lineHeight = metrics.height();
  const int maxLines = std::max(1, area.height() / std::max(1, lineHeight));
  QTextLayout layout(plain, font);
  QTextOption wrapping;
  wrapping.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(wrapping);
  layout.beginLayout();
  QStringList lines;
  bool shortened = false;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(area.width());
    const QString words = plain.mid(line.textStart(), line.textLength()).trimmed();
    if (lines.size() + 1 == maxLines && line.textStart() + line.textLength() < plain.size()) {
      // The last line there is room for ends the caption.
      lines += metrics.elidedText(plain.mid(line.textStart()).simplified() + QChar(0x2026), Qt::ElideRight,
                                  area.width());
      shortened = true;
      break;
    }
    if (metrics.horizontalAdvance(words) > area.width()) {
      lines += metrics.elidedText(words, Qt::ElideRight, area.width());
      shortened = true;
    } else {
      lines += words;
    }
  }
  layout.endLayout();
  return shortened ? lines : QStringList();
}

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

void CommandButtonWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  if (shownPressed_) option.state |= QStyle::State_Sunken | QStyle::State_On;
  style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

  // Our own label: the style's would clip captions on buttons this small.
  QRect area = rect().adjusted(2, 2, -2, -2);
  if (isDown() || isChecked() || shownPressed_) area.translate(1, 1);
  const bool showPicture = graphical_ && !picture_.pixmap().isNull();
  const QSize pictureSize = showPicture ? picture_.size() : QSize();
  const QString caption = text();
  const int textHeight = caption.isEmpty() ? 0 : fontMetrics().height();
  const int gap = showPicture && textHeight > 0 ? 1 : 0;
  const int blockHeight = pictureSize.height() + gap + textHeight;
  int top = area.top() + (area.height() - blockHeight) / 2;
  if (showPicture) {
    // A picture taller than the button keeps its top visible, as the caption goes below.
    top = std::max(top, area.top());
    const QRect target(area.left() + (area.width() - pictureSize.width()) / 2, top, pictureSize.width(),
                       pictureSize.height());
    if (isEnabled())
      painter.drawPixmap(target, picture_.pixmap());
    else
      style()->drawItemPixmap(
          &painter, target, Qt::AlignCenter,
          QIcon(picture_.pixmap()).pixmap(pictureSize, devicePixelRatio(), QIcon::Disabled));
    top += pictureSize.height() + gap;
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
    const QStringList lines = captionLines(caption, font(), textArea.size());
    // A caption that does not fit is drawn shortened, its lines as they were cut.
    const QString shown = lines.isEmpty() ? caption : lines.join(QLatin1Char('\n'));
    if (!lines.isEmpty()) flags = (flags & ~(Qt::TextShowMnemonic | Qt::TextWordWrap)) | Qt::TextHideMnemonic;
    style()->drawItemText(&painter, textArea, flags, palette(), isEnabled(), shown, QPalette::ButtonText);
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
