#pragma once
// Reports drives plugged in or pulled out, without asking again and again
// (no polling), so that what shows the drives follows them by itself.

#include <functional>

namespace qb {

class DriveWatcher {
public:
  virtual ~DriveWatcher() = default;
  // From now on `changed` runs on the program's thread, from its event loop,
  // after a drive came or went (now and then after other devices did too).
  virtual void watch(std::function<void()> changed) = 0;
};

} // namespace qb
