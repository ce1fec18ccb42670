/*
 * Gathers the numbers the start-up report prints. These are the time since the process started
 * (from /proc/self/stat against the boot-time clock), the time since a launcher's wall-clock
 * stamp, the calling thread's processor time and the resident set from /proc/self/status.
 * StartupTimeline takes main()'s instant and processor time when made, mark appends named steps,
 * and print reports each step relative to main().
 */
#include "platform/qt/startup_report.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace qb {

namespace {

double millisecondsBetween(std::chrono::steady_clock::time_point from,
                           std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

// The kernel's start time of the process (clock ticks since boot) against
// the boot-time clock now.
std::optional<double> millisecondsSinceProcessStart() {
  QFile stat(QStringLiteral("/proc/self/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray line = stat.readAll();
  // The command name may hold blanks; the fields after it are numbers.
  const qsizetype close = line.lastIndexOf(')');
  if (close < 0) return std::nullopt;
  const QList<QByteArray> fields = line.mid(close + 2).split(' ');
  // Field 22 of the line is the 20th after the name.
  constexpr qsizetype kStartTimeField = 19;
  if (fields.size() <= kStartTimeField) return std::nullopt;
  bool ok = false;
  const double ticks = fields.at(kStartTimeField).toDouble(&ok);
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  timespec now{};
  // A failed parse, tick rate or clock read gives no value rather than a wrong one.
  if (!ok || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
  const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
  // At 100 ticks a second, a start at 500 ticks is 5000 ms after boot; a boot clock of 5120 ms
  // gives 120 ms.
  return nowMs - ticks * 1000.0 / static_cast<double>(ticksPerSecond);
}

std::optional<double> millisecondsSinceLaunch() {
  bool ok = false;
  // A missing or non-numeric variable fails toLongLong, so print leaves out the launch line.
  const qint64 launched = qEnvironmentVariable("QUILLBAY_LAUNCH_NS").toLongLong(&ok);
  timespec now{};
  if (!ok || clock_gettime(CLOCK_REALTIME, &now) != 0) return std::nullopt;
  const double nowNs = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
  return (nowNs - static_cast<double>(launched)) / 1e6;
}

double threadProcessorMilliseconds() {
  timespec used{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) * 1000.0 + static_cast<double>(used.tv_nsec) / 1e6;
}

std::optional<double> residentMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("VmRSS:")) continue;
    bool ok = false;
    // A line "VmRSS:   12345 kB" gives 12345 once the label is cut and the blanks trimmed, and
    // 12345 / 1024 is about 12.1 MB.
    const double kilobytes = line.mid(6).trimmed().split(' ').value(0).toDouble(&ok);
    if (ok) return kilobytes / 1024.0;
  }
  return std::nullopt;
}

StartupTimeline::StartupTimeline()
    : main_(Clock::now()), beforeMain_(millisecondsSinceProcessStart()),
      processorAtMain_(threadProcessorMilliseconds()) {}

void StartupTimeline::mark(std::string step) {
  steps_.push_back({std::move(step), Clock::now(), threadProcessorMilliseconds()});
}

void StartupTimeline::print() const {
  if (const auto started = millisecondsSinceProcessStart())
    std::printf("start-up: %.1f ms from the process's start to Form1 shown and painted\n", *started);
  if (const auto launched = millisecondsSinceLaunch())
    std::printf("start-up: %.1f ms from the launch time given to Form1 shown and painted\n", *launched);
  std::printf("start-up: %.1f ms of processor time on the bar's thread until then\n",
              threadProcessorMilliseconds());
  if (beforeMain_)
    std::printf("timeline: %7.1f ms (processor %5.1f ms)  main(), from the process's start\n", *beforeMain_,
                processorAtMain_);
  for (const Step& step : steps_)
    std::printf("timeline: %7.1f ms (processor %5.1f ms)  %s, from main()\n",
                millisecondsBetween(main_, step.at), step.processor - processorAtMain_, step.name.c_str());
  if (const auto resident = residentMegabytes()) std::printf("memory: %.1f MB resident\n", *resident);
  std::fflush(stdout);
}

} // namespace qb
