#include "platform/posix/user_socket.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

// How long one wait on the socket lasts before the stop query is asked again.
constexpr std::chrono::milliseconds kWaitSlice{20};

// A folder no one but this user can have made or changed: a real folder
// (not a link), owned by the user, closed to everyone else.
bool privateFolder(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 077) == 0;
}

std::string temporaryFolder() {
  const char* temp = std::getenv("TMPDIR");
  return temp && *temp ? temp : "/tmp";
}

// Waits for `events` on the socket until `deadline`, asking `stop` between
// short waits; true when they came.
bool waitFor(int descriptor, short events, SocketClock::time_point deadline, const StopQuery& stop) {
  for (;;) {
    if (stop && stop()) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SocketClock::now());
    if (left.count() <= 0) return false;
    pollfd watched{descriptor, events, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(std::min(left, kWaitSlice).count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

} // namespace

std::string privateSocketFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && privateFolder(runtime)) return runtime;
  const std::string own =
      (std::filesystem::path(temporaryFolder()) / ("quillbay-" + std::to_string(::geteuid()))).string();
  if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat info {};
  if (::lstat(own.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid())
    ::chmod(own.c_str(), 0700);
  return privateFolder(own) ? own : std::string();
}

SocketAddress socketAddress(std::string_view path) {
  SocketAddress address;
  address.socket.sun_family = AF_UNIX;
  // The path ends with a NUL inside the address.
  if (path.empty() || path.size() > sizeof address.socket.sun_path - 1) return address;
  std::memcpy(address.socket.sun_path, path.data(), path.size());
  address.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  return address;
}

bool peerIsThisUser(int descriptor) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

Reached connectAtOnce(const SocketAddress& address, int& connected) {
  connected = -1;
  if (address.length == 0) return Reached::Nobody;
  const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (descriptor < 0) return Reached::Nobody;
  // A local socket connects at once or not at all: a listener whose queue is
  // full answers EAGAIN instead of keeping the caller waiting.
  int result = 0;
  do {
    result = ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address.socket), address.length);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const bool busy = errno == EAGAIN || errno == EINPROGRESS;
    ::close(descriptor);
    return busy ? Reached::Busy : Reached::Nobody;
  }
  if (!peerIsThisUser(descriptor)) {
    ::close(descriptor);
    return Reached::OtherUser;
  }
  connected = descriptor;
  return Reached::ThisUser;
}

bool sendWithin(int descriptor, std::string_view bytes, SocketClock::time_point deadline,
                const StopQuery& stop) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(descriptor, POLLOUT, deadline, stop))
      continue;
    return false;
  }
  return true;
}

void awaitClose(int descriptor, SocketClock::time_point deadline, const StopQuery& stop) {
  char dropped[64];
  for (;;) {
    const ssize_t got = ::recv(descriptor, dropped, sizeof dropped, 0);
    if (got > 0 || (got < 0 && errno == EINTR)) continue;
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return;
    if (!waitFor(descriptor, POLLIN, deadline, stop)) return;
  }
}

} // namespace qb
