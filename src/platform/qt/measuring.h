#pragma once
// What the program's testing and measuring options use: an event loop that
// counts the animation's sleeps, a pause that runs the events, and a picture
// of a window as the screen shows it.

#include <QPixmap>
#include <QWidget>
#include <chrono>

#include "platform/qt/event_loop.h"

namespace qb {

// The program's event loop, counting the sleeps of the animation steps and
// noting when the last one ended.
class CountingLoop final : public EventLoop {
public:
  using Clock = std::chrono::steady_clock;

  explicit CountingLoop(QtEventLoop& loop) : loop_(loop) {}
  void yield() override { loop_.yield(); }
  void sleep(int milliseconds) override;
  void quit() override { loop_.quit(); }

  void reset();
  int sleeps() const { return sleeps_; }
  int askedMilliseconds() const { return asked_; }
  double sleptMilliseconds() const { return std::chrono::duration<double, std::milli>(slept_).count(); }
  Clock::time_point lastSleepEnd() const { return lastSleepEnd_; }

private:
  QtEventLoop& loop_;
  int sleeps_ = 0;
  int asked_ = 0;
  Clock::duration slept_{};
  Clock::time_point lastSleepEnd_{};
};

// Runs the Qt events for a while, outside any handler of the program.
void settle(int milliseconds);

// The window with its frame as the screen shows it; without a window
// system to read back from, the window's own drawing.
QPixmap grabWindow(QWidget& window);

} // namespace qb
