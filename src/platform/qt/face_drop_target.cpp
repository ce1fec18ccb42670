// The frame that marks where a drop in progress lands: the button, section
// button or area under the pointer, the gap between buttons being the area.

#include <QPainter>
#include <QPalette>
#include <QWidget>

#include "platform/qt/face.h"

namespace qb {

namespace {

constexpr int kFrameWidth = 2;

// A frame in the highlight colour that the pointer and drops pass through.
class DropFrame final : public QWidget {
public:
  explicit DropFrame(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("dropTarget"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), kFrameWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(kFrameWidth / 2, kFrameWidth / 2, -kFrameWidth / 2, -kFrameWidth / 2));
  }
};

} // namespace

void QtFace::showDropTarget(QWidget* widget) {
  QWidget* window = widget->window();
  if (!dropFrame_ || dropFrame_->parentWidget() != window) {
    delete dropFrame_.data();
    dropFrame_ = new DropFrame(window);
  }
  const QRect place =
      widget == window ? window->rect() : QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
  dropFrame_->setGeometry(place);
  dropFrame_->raise();
  dropFrame_->show();
}

void QtFace::hideDropTarget() {
  if (dropFrame_) dropFrame_->hide();
}

} // namespace qb
