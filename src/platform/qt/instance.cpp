#include "platform/qt/instance.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qb {

namespace {

// How long a later copy waits for a copy that holds the place but does not
// answer yet: it is still starting.
constexpr std::chrono::milliseconds kStartingWait{1000};
constexpr std::chrono::milliseconds kRetryPause{5};
// How long a request may take to be sent, and to be taken.
constexpr int kRequestSeconds = 1;
// A request is two short lines; anything longer is no request of ours.
constexpr qsizetype kLongestRequest = 4096;
constexpr char kActivate[] = "activate";
constexpr char kToggle[] = "toggle";

// A folder no one but this user can have made or changed: a real folder
// (not a link), owned by the user, closed to everyone else.
bool privateFolder(const QByteArray& path) {
  struct stat info {};
  return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 077) == 0;
}

// The user's runtime folder, else the user's own folder under the temporary
// folder, made when missing and closed when it is the user's; empty when
// neither can be trusted (another user made the folder first).
QString socketFolder() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && privateFolder(runtime)) return QFile::decodeName(runtime);
  const QByteArray own =
      QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("quillbay-%1").arg(::geteuid())));
  if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST) return {};
  struct stat info {};
  if (::lstat(own.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid())
    ::chmod(own.constData(), 0700);
  return privateFolder(own) ? QFile::decodeName(own) : QString();
}

// The address of a socket file, or of a bare name in the abstract
// namespace; its length 0 when the name does not fit.
struct Address {
  sockaddr_un socket{};
  socklen_t length = 0;
};

Address addressOf(const QString& name, bool abstract) {
  Address address;
  address.socket.sun_family = AF_UNIX;
  const QByteArray bytes = QFile::encodeName(name);
  // A file's path ends with a NUL; an abstract name starts with one.
  const std::size_t room = sizeof address.socket.sun_path - 1;
  if (bytes.isEmpty() || static_cast<std::size_t>(bytes.size()) > room) return address;
  std::memcpy(address.socket.sun_path + (abstract ? 1 : 0), bytes.constData(),
              static_cast<std::size_t>(bytes.size()));
  address.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) +
                                          bytes.size() + (abstract ? 0 : 1));
  return address;
}

// True when the process at the other end of a connected socket runs as this
// user.
bool peerIsThisUser(int descriptor) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

void setTimeouts(int descriptor) {
  const timeval limit{kRequestSeconds, 0};
  ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  ::setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

// What a connection attempt found.
enum class Reached { ThisUser, OtherUser, Nobody };

Reached connectTo(const Address& address, int& connected) {
  connected = -1;
  if (address.length == 0) return Reached::Nobody;
  const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return Reached::Nobody;
  if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address.socket), address.length) != 0) {
    ::close(descriptor);
    return Reached::Nobody;
  }
  if (!peerIsThisUser(descriptor)) {
    ::close(descriptor);
    return Reached::OtherUser;
  }
  connected = descriptor;
  return Reached::ThisUser;
}

bool sendAll(int descriptor, const QByteArray& bytes) {
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    const ssize_t now = ::send(descriptor, bytes.constData() + sent,
                               static_cast<std::size_t>(bytes.size() - sent), MSG_NOSIGNAL);
    if (now < 0 && errno == EINTR) continue;
    if (now <= 0) return false;
    sent += now;
  }
  return true;
}

} // namespace

struct QtInstance::Client {
  std::unique_ptr<QSocketNotifier> readable;
  QByteArray received;
};

QtInstance::QtInstance(const std::string& programFolder, Asked activated, Asked toggled)
    : name_(socketName(programFolder)), abstract_(!name_.contains(QLatin1Char('/'))),
      activated_(std::move(activated)), toggled_(std::move(toggled)) {}

QtInstance::~QtInstance() {
  for (auto& [descriptor, client] : clients_) {
    client->readable.reset();
    ::close(descriptor);
  }
  listening_.reset();
  if (listener_ >= 0) {
    // Removed while the lock is still held, so that it is never a later
    // copy's socket that goes.
    if (!abstract_) ::unlink(QFile::encodeName(name_).constData());
    ::close(listener_);
  }
  if (lock_ >= 0) ::close(lock_);
}

QString QtInstance::socketFileName(const std::string& programFolder) {
  const QByteArray folder = QByteArray::fromStdString(programFolder);
  const QString hash =
      QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));
  return QStringLiteral("quillbay-%1-%2").arg(getuid()).arg(hash);
}

QString QtInstance::socketName(const std::string& programFolder) {
  const QString folder = socketFolder();
  if (folder.isEmpty()) return socketFileName(programFolder);
  const QString file = QDir(folder).filePath(socketFileName(programFolder));
  // A runtime folder too deep for a socket's path: the bare name, which
  // stays the user's by the peer check.
  return addressOf(file, false).length != 0 ? file : socketFileName(programFolder);
}

QtInstance::Place QtInstance::takePlace() {
  const Address address = addressOf(name_, abstract_);
  if (address.length == 0) return Place::Unavailable;
  if (!abstract_) {
    const QByteArray lockPath = QFile::encodeName(name_ + QStringLiteral(".lock"));
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) return Place::Unavailable;
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(lock);
      return error == EWOULDBLOCK ? Place::HeldElsewhere : Place::Unavailable;
    }
    lock_ = lock;
    // The lock was free, so no copy answers there: the file is left from one
    // that died.
    ::unlink(address.socket.sun_path);
  }
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener < 0) return abstract_ ? Place::Unavailable : Place::Taken;
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&address.socket), address.length) != 0) {
    const int error = errno;
    ::close(listener);
    // With the lock held this copy is the running one, answering or not.
    if (!abstract_) return Place::Taken;
    return error == EADDRINUSE ? Place::HeldElsewhere : Place::Unavailable;
  }
  if (::listen(listener, SOMAXCONN) != 0) {
    ::close(listener);
    return abstract_ ? Place::Unavailable : Place::Taken;
  }
  listener_ = listener;
  listening_ = std::make_unique<QSocketNotifier>(static_cast<qintptr>(listener_), QSocketNotifier::Read);
  QObject::connect(listening_.get(), &QSocketNotifier::activated, listening_.get(), [this] { accept(); });
  return Place::Taken;
}

bool QtInstance::previousInstance() {
  if (lock_ >= 0 || listener_ >= 0) return false;
  const Address address = addressOf(name_, abstract_);
  const auto deadline = std::chrono::steady_clock::now() + kStartingWait;
  for (;;) {
    // Without a place to take (no socket can be made there) this copy runs
    // without answering, as it would alone.
    if (takePlace() != Place::HeldElsewhere) return false;
    int connected = -1;
    const Reached reached = connectTo(address, connected);
    if (connected >= 0) ::close(connected);
    if (reached == Reached::ThisUser) return true;
    // A name another user holds in the abstract namespace stays theirs:
    // this copy runs without answering.
    if (reached == Reached::OtherUser) return false;
    // The place is held by a copy that does not answer yet: it is starting.
    // One that never answers still holds the lock, and runs.
    if (std::chrono::steady_clock::now() >= deadline) return !abstract_;
    std::this_thread::sleep_for(kRetryPause);
  }
}

bool QtInstance::activate(const std::string& title) {
  int descriptor = -1;
  if (connectTo(addressOf(name_, abstract_), descriptor) != Reached::ThisUser) return false;
  setTimeouts(descriptor);
  const QByteArray word(request_ == Request::Toggle ? kToggle : kActivate);
  bool sent = sendAll(descriptor, word + '\n' + QByteArray::fromStdString(title) + '\n');
  // The running copy closes the connection once it has the whole request.
  ::shutdown(descriptor, SHUT_WR);
  char rest = 0;
  while (sent && ::recv(descriptor, &rest, 1, 0) > 0) {}
  ::close(descriptor);
  return sent;
}

void QtInstance::accept() {
  for (;;) {
    const int descriptor = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (descriptor < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (!peerIsThisUser(descriptor)) {
      ::close(descriptor);
      continue;
    }
    auto client = std::make_unique<Client>();
    client->readable =
        std::make_unique<QSocketNotifier>(static_cast<qintptr>(descriptor), QSocketNotifier::Read);
    QObject::connect(client->readable.get(), &QSocketNotifier::activated, client->readable.get(),
                     [this, descriptor] { readFrom(descriptor); });
    clients_[descriptor] = std::move(client);
  }
}

void QtInstance::readFrom(int descriptor) {
  const auto found = clients_.find(descriptor);
  if (found == clients_.end()) return;
  Client& client = *found->second;
  char buffer[512];
  bool ended = false;
  for (;;) {
    const ssize_t got = ::recv(descriptor, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (got <= 0) {
      // The asking copy has said all it will say, or is gone.
      ended = true;
      break;
    }
    client.received.append(buffer, got);
    if (client.received.size() > kLongestRequest) {
      dropClient(descriptor);
      return;
    }
  }
  // A whole request is two lines: the word, then the title.
  if (client.received.count('\n') < 2) {
    if (ended) dropClient(descriptor);
    return;
  }
  const QList<QByteArray> lines = client.received.split('\n');
  dropClient(descriptor);
  const std::string title = lines.value(1).toStdString();
  if (lines.value(0) == kToggle && toggled_)
    toggled_(title);
  else if ((lines.value(0) == kActivate || lines.value(0) == kToggle) && activated_)
    activated_(title);
}

void QtInstance::dropClient(int descriptor) {
  const auto found = clients_.find(descriptor);
  if (found == clients_.end()) return;
  // Its own signal may be running: the notifier goes once that returns.
  QSocketNotifier* readable = found->second->readable.release();
  readable->setEnabled(false);
  readable->deleteLater();
  ::close(descriptor);
  clients_.erase(found);
}

} // namespace qb
