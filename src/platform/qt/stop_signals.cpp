/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the event loop. The handler writes a byte into a
 * non-blocking socket pair, a QSocketNotifier on the read end wakes the loop, and arrived drains
 * the bytes and runs stop_. Only a watcher made while none is live installs anything.
 */
#include "platform/qt/stop_signals.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace qb {

namespace {

constexpr std::array kStopSignals{SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe the handler writes to: a signal handler may do
// no more than that. One watcher at a time.
int signalWriteEnd = -1;
int signalReadEnd = -1;

extern "C" void onStopSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t written = ::write(signalWriteEnd, &byte, 1);
  errno = saved;
}

} // namespace

StopSignals::StopSignals(std::function<void()> stop) : stop_(std::move(stop)) {
  // A second watcher made while one is live gets no notifier, so its stop never runs.
  if (signalWriteEnd >= 0) return;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) return;
  signalReadEnd = ends[0];
  signalWriteEnd = ends[1];
  notifier_ = std::make_unique<QSocketNotifier>(signalReadEnd, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { arrived(); });
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kStopSignals) ::sigaction(signal, &action, nullptr);
}

StopSignals::~StopSignals() {
  if (!notifier_) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  // Handlers go back to the defaults before the descriptors close, so no handler writes into a
  // closed one.
  for (const int signal : kStopSignals) ::sigaction(signal, &action, nullptr);
  notifier_.reset();
  ::close(signalReadEnd);
  ::close(signalWriteEnd);
  signalReadEnd = signalWriteEnd = -1;
}

bool StopSignals::pending() {
  char byte = 0;
  return signalReadEnd >= 0 && ::recv(signalReadEnd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void StopSignals::arrived() {
  char bytes[16];
  // Reading until the non-blocking end runs dry takes every waiting byte, so signals that came
  // before the loop woke lead to one stop_ call.
  while (::read(signalReadEnd, bytes, sizeof bytes) > 0) {}
  stop_();
}

} // namespace qb
