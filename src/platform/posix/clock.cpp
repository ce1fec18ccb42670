#include "platform/posix/clock.h"

#include <chrono>
#include <ctime>

namespace qb {

// Both reads take the precise wall clock: time() may read a coarser one that
// lags it by a tick, and the two must agree about the second.
DateTime PosixClock::now() {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  std::tm local{};
  localtime_r(&wall.tv_sec, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

double PosixClock::secondsSinceMidnight() {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  std::tm local{};
  localtime_r(&wall.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(wall.tv_nsec) / 1e9;
}

std::int64_t PosixClock::monotonicMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace qb
