#pragma once
// The host's clocks: local wall time and a monotonic clock.

#include "platform/services.h"

namespace qb {

class PosixClock : public Clock {
public:
  DateTime now() override;
  double secondsSinceMidnight() override;
  std::int64_t monotonicMilliseconds() override;
};

} // namespace qb
