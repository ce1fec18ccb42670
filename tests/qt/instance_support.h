#pragma once
// Helpers of the single-copy tests: events run until something holds, the
// environment changed for one test, a listener that takes no connections.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <optional>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qb::testing {

// Runs events until `done` holds, for at most two seconds.
template <class Done> inline bool waitFor(Done done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Sets or unsets an environment variable for the life of the object.
class ScopedEnvironment {
public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) saved_ = qgetenv(name).toStdString();
    if (value)
      qputenv(name, QByteArray::fromStdString(*value));
    else
      qunsetenv(name);
  }
  ~ScopedEnvironment() {
    if (saved_)
      qputenv(name_, QByteArray::fromStdString(*saved_));
    else
      qunsetenv(name_);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  const char* name_;
  std::optional<std::string> saved_;
};

// A listener that never takes a connection and whose queue is full, as a
// hung program's or a squatter's: whoever connects finds it busy, and a
// blocking connect waits for good. At `address` (`length` bytes long).
class FullListener {
public:
  FullListener(const sockaddr_un& address, socklen_t length) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 0) != 0)
      return;
    // Connections that are never taken fill the queue.
    for (int i = 0; i < 64; ++i) {
      const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
      if (::connect(client, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(client);
        full_ = true;
        break;
      }
      queued_.push_back(client);
    }
  }
  ~FullListener() {
    for (const int client : queued_) ::close(client);
    ::close(listener_);
  }
  FullListener(const FullListener&) = delete;
  FullListener& operator=(const FullListener&) = delete;
  bool full() const { return full_; }

private:
  int listener_ = -1;
  std::vector<int> queued_;
  bool full_ = false;
};

inline sockaddr_un fileAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  return address;
}

} // namespace qb::testing
