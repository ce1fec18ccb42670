#pragma once
// Yielding and sleeping on the Qt application's event loop.

#include "platform/services.h"

namespace qb {

class QtEventLoop final : public EventLoop {
public:
  // Runs the pending events, unless the program has ended.
  void yield() override;
  void sleep(int milliseconds) override;
  // Leaves every running event loop; from then on no input reaches a handler
  // (the face asks ended()).
  void quit() override;
  bool ended() const { return ended_; }

private:
  bool ended_ = false;
};

} // namespace qb
