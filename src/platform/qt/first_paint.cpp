/*
 * Filters every application event until the window that window_ names gets a paint, then stops
 * filtering and calls then_ once, from a zero-delay timer.
 */
#include "platform/qt/first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <utility>

namespace qb {

FirstPaint::FirstPaint(std::function<QWidget*()> window, std::function<void()> then)
    : window_(std::move(window)), then_(std::move(then)) {
  QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaint::eventFilter(QObject* watched, QEvent* event) {
  // The window is asked for anew on each event, so it may be made after this object.
  if (!done_ && event->type() == QEvent::Paint && watched == window_()) {
    done_ = true;
    // After this paint has reached the screen.
    QTimer::singleShot(0, this, [this] {
      QCoreApplication::instance()->removeEventFilter(this);
      then_();
    });
  }
  return false;
}

} // namespace qb
