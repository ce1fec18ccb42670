#pragma once
// What `quillbay --startup-report` prints: the time from the process's start
// to the main window shown and painted, the steps on the way there, the
// processor time and the resident memory then.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qb {

// Milliseconds since this process started, as the kernel counts it (to its
// clock tick).
std::optional<double> millisecondsSinceProcessStart();
// Milliseconds since the wall-clock time (nanoseconds since the epoch) a
// starting script put into QUILLBAY_LAUNCH_NS just before it ran the bar.
std::optional<double> millisecondsSinceLaunch();
// The processor time the calling thread has used: the bar's own work, without
// what other threads load beside it.
double threadProcessorMilliseconds();
// VmRSS of /proc/self/status in megabytes (2^20 bytes).
std::optional<double> residentMegabytes();

// The steps of the start-up, each timed from main() on the steady clock and
// in the bar's thread's processor time (the part of the wait that is the
// bar's own work on a busy machine); what came before main() (loading and
// linking the libraries, their constructors) from the process's start.
class StartupTimeline {
public:
  // To be made first thing in main().
  StartupTimeline();
  void mark(std::string step);
  // Prints the report's lines on standard output.
  void print() const;

private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point main_;
  std::optional<double> beforeMain_;
  double processorAtMain_ = 0;
  struct Step {
    std::string name;
    Clock::time_point at;
    double processor;
  };
  std::vector<Step> steps_;
};

} // namespace qb
