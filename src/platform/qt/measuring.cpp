/*
 * Wraps the program's event loop to add up how many sleeps the animation made, how long they were
 * asked for and how long they actually took. It also pauses by running a nested event loop, and
 * grabs a window's on-screen pixels.
 */
#include "platform/qt/measuring.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace qb {

void CountingLoop::sleep(int milliseconds) {
  const auto start = Clock::now();
  loop_.sleep(milliseconds);
  lastSleepEnd_ = Clock::now();
  // Measured time, so comparing it with asked_ shows how much each sleep overran.
  slept_ += lastSleepEnd_ - start;
  ++sleeps_;
  asked_ += milliseconds;
}

void CountingLoop::reset() {
  sleeps_ = 0;
  asked_ = 0;
  slept_ = {};
  lastSleepEnd_ = Clock::now();
}

void settle(int milliseconds) {
  QEventLoop pause;
  QTimer::singleShot(milliseconds, &pause, &QEventLoop::quit);
  pause.exec();
}

QPixmap grabWindow(QWidget& window) {
  if (QScreen* screen = window.screen();
      screen && QGuiApplication::platformName() != QLatin1String("offscreen")) {
    const QRect frame = window.frameGeometry();
    const QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (!shot.isNull()) return shot;
  }
  return window.grab();
}

} // namespace qb
