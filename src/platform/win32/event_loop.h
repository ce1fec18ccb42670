#pragma once
// The message loop and the clock on Windows.

#include <windows.h>

#include "platform/services.h"

namespace qb {

// Waits for the thread's next message and takes it from the queue, running
// meanwhile the completion routines of the thread's finished requests (the
// settings file's notices); false when it is WM_QUIT.
bool nextMessage(MSG& message);

class Win32EventLoop : public EventLoop {
public:
  // Dispatches the thread's pending messages.
  void yield() override;
  void sleep(int milliseconds) override;
  // Posts WM_QUIT; no further messages are dispatched by yield.
  void quit() override;
  bool quitting() const { return quitting_; }

private:
  bool quitting_ = false;
};

class Win32Clock : public Clock {
public:
  DateTime now() override;
  double secondsSinceMidnight() override;
  std::int64_t monotonicMilliseconds() override;
};

} // namespace qb
