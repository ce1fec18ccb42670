// The message loop and the clocks: time moves only when the program reads a
// clock or sleeps, and queued actions run at the yields they wait for.

#include "platform/headless/headless_services.h"

#include <chrono>

namespace qb {

namespace {

// The headless message loop and clocks over the shared state s: yield counts yields and runs the
// actions that have come due, while sleep and every clock read move time through s.advance. Wall
// time is milliseconds since the Unix epoch, converted to and from DateTime here. quit sets the
// flag that stops later yields and pending actions.
constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

DateTime fromMilliseconds(std::int64_t ms) {
  using namespace std::chrono;
  std::int64_t dayNumber = ms / kMillisecondsPerDay;
  // % truncates toward zero, so -1 ms gives day 0 and -1; the fix below turns that into day -1 and
  // 86,399,999, the last millisecond before the epoch.
  std::int64_t inDay = ms % kMillisecondsPerDay;
  if (inDay < 0) {
    inDay += kMillisecondsPerDay;
    --dayNumber;
  }
  const year_month_day date{sys_days{days{dayNumber}}};
  // Milliseconds below a whole second are dropped.
  const auto seconds = static_cast<int>(inDay / 1000);
  return DateTime{static_cast<int>(date.year()),
                  static_cast<int>(static_cast<unsigned>(date.month())),
                  static_cast<int>(static_cast<unsigned>(date.day())),
                  seconds / 3600,
                  seconds / 60 % 60,
                  seconds % 60};
}

} // namespace

std::int64_t toMilliseconds(const DateTime& t) {
  using namespace std::chrono;
  const sys_days date =
      year{t.year} / month{static_cast<unsigned>(t.month)} / day{static_cast<unsigned>(t.day)};
  // Days before the epoch count negative, so earlier times give negative milliseconds.
  const std::int64_t seconds = static_cast<std::int64_t>(date.time_since_epoch().count()) * 86'400 +
                               t.hour * 3600 + t.minute * 60 + t.second;
  return seconds * 1000;
}

void HeadlessLoop::yield() {
  if (s.quit) return;
  if (s.trace.yield) s.record("yield");
  const std::uint64_t now = ++s.yields;
  // Take the due actions out first: an action may yield and add more.
  std::vector<std::function<void()>> due;
  // Stops at the first action not yet due, which relies on yieldActions being ordered by due
  // count.
  for (auto it = s.yieldActions.begin(); it != s.yieldActions.end() && it->first <= now;) {
    due.push_back(std::move(it->second));
    it = s.yieldActions.erase(it);
  }
  for (auto& action : due) {
    // Actions after a quit are already removed from the queue, so they are dropped and never run.
    if (s.quit) break;
    action();
  }
}

void HeadlessLoop::sleep(int milliseconds) {
  if (s.trace.sleep) s.record("sleep " + std::to_string(milliseconds));
  // A zero or negative sleep is recorded but moves no time.
  if (milliseconds > 0) s.advance(milliseconds);
}

void HeadlessLoop::quit() {
  s.quit = true;
}

DateTime HeadlessClock::now() {
  const DateTime result = fromMilliseconds(s.wallMs);
  // Each read moves the clock 1 ms, so two reads never give the same time.
  s.advance(1);
  return result;
}

double HeadlessClock::secondsSinceMidnight() {
  // Same floor correction as fromMilliseconds, for times before the epoch.
  std::int64_t inDay = s.wallMs % kMillisecondsPerDay;
  if (inDay < 0) inDay += kMillisecondsPerDay;
  s.advance(1);
  return static_cast<double>(inDay) / 1000.0;
}

std::int64_t HeadlessClock::monotonicMilliseconds() {
  const std::int64_t result = s.monotonicMs;
  s.advance(1);
  return result;
}

} // namespace qb
