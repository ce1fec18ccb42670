#pragma once
// The signals that ask a desktop program to end (SIGTERM when the session
// ends or the system goes down, SIGHUP when its terminal goes, SIGINT from
// Ctrl+C), turned into a call on the event loop, so that the program closes
// the way a click on its window's close box closes it.

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace qb {

class StopSignals final : public QObject {
public:
  // `stop` runs on the event loop, once for each signal that arrives.
  explicit StopSignals(std::function<void()> stop);
  ~StopSignals() override;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // True when a stop signal came that the event loop has not taken yet: for
  // waits that run before the loop does.
  static bool pending();

private:
  void arrived();

  std::function<void()> stop_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace qb
