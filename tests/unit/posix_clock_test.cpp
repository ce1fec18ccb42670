#include "platform/posix/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

namespace qb {
namespace {

// Runs the test in a given time zone and puts the old one back.
class InTimeZone {
public:
  explicit InTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~InTimeZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  std::optional<std::string> old_;
};

// The wall clock the bar reads; time() may lag it by a tick.
std::time_t wallSeconds() {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  return wall.tv_sec;
}

// Seconds since midnight in `zone` of the wall clock at `t`.
long secondsOfDay(std::time_t t, long offsetSeconds) {
  return ((t + offsetSeconds) % 86400 + 86400) % 86400;
}

TEST(PosixClock, GivesLocalTimeOfDay) {
  struct Case {
    const char* zone;
    long offsetSeconds;
  };
  const Case cases[] = {{"UTC0", 0}, {"XXX-5:30", 5 * 3600 + 1800}, {"YYY7", -7 * 3600}};
  for (const Case& c : cases) {
    InTimeZone zone(c.zone);
    PosixClock clock;
    const std::time_t before = wallSeconds();
    const double seconds = clock.secondsSinceMidnight();
    const DateTime now = clock.now();
    const std::time_t after = wallSeconds();

    const long expectedBefore = secondsOfDay(before, c.offsetSeconds);
    const long expectedAfter = secondsOfDay(after, c.offsetSeconds);
    // Across midnight both ends are fine; otherwise the value lies between them.
    if (expectedBefore <= expectedAfter) {
      EXPECT_GE(seconds, static_cast<double>(expectedBefore)) << c.zone;
      EXPECT_LT(seconds, static_cast<double>(expectedAfter + 1)) << c.zone;
      const long clockSeconds = now.hour * 3600L + now.minute * 60L + now.second;
      EXPECT_GE(clockSeconds, expectedBefore) << c.zone;
      EXPECT_LE(clockSeconds, expectedAfter) << c.zone;
    }

    std::tm expected{};
    const std::time_t shifted = after + c.offsetSeconds;
    gmtime_r(&shifted, &expected);
    EXPECT_EQ(now.year, expected.tm_year + 1900) << c.zone;
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
  }
}

TEST(PosixClock, SecondsSinceMidnightHaveAFraction) {
  PosixClock clock;
  // Twenty reads a few milliseconds apart cannot all land on whole seconds.
  bool fraction = false;
  for (int i = 0; i < 20 && !fraction; ++i) {
    const double seconds = clock.secondsSinceMidnight();
    EXPECT_GE(seconds, 0.0);
    EXPECT_LT(seconds, 86401.0);
    fraction = seconds != static_cast<double>(static_cast<long>(seconds));
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  EXPECT_TRUE(fraction);
}

TEST(PosixClock, MonotonicMillisecondsAdvanceWithTime) {
  PosixClock clock;
  const std::int64_t first = clock.monotonicMilliseconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::int64_t second = clock.monotonicMilliseconds();
  EXPECT_GE(second - first, 50);
  EXPECT_LT(second - first, 5000);
}

} // namespace
} // namespace qb
