#include "platform/qt/instance.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qb {

namespace {

// How long a later copy waits for a copy that holds the place but does not
// answer yet: it is still starting.
constexpr std::chrono::milliseconds kStartingWait{1000};
constexpr std::chrono::milliseconds kRetryPause{5};
// How long a request may take to be taken, sent and read.
constexpr std::chrono::milliseconds kRequestTime{1000};
// A request is two short lines; anything longer is no request of ours.
constexpr qsizetype kLongestRequest = 4096;
constexpr char kActivate[] = "activate";
constexpr char kToggle[] = "toggle";

SocketAddress addressOf(const QString& path) {
  return socketAddress(QFile::encodeName(path).toStdString());
}

} // namespace

struct QtInstance::Client {
  std::unique_ptr<QSocketNotifier> readable;
  QByteArray received;
};

QtInstance::QtInstance(const std::string& programFolder, Asked activated, Asked toggled)
    : name_(socketName(programFolder)), activated_(std::move(activated)), toggled_(std::move(toggled)) {}

QtInstance::~QtInstance() {
  for (auto& [descriptor, client] : clients_) {
    client->readable.reset();
    ::close(descriptor);
  }
  listening_.reset();
  if (listener_ >= 0) {
    // Removed while the lock is still held, so that it is never a later
    // copy's socket that goes.
    ::unlink(QFile::encodeName(name_).constData());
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
  const QString folder = QFile::decodeName(QByteArray::fromStdString(privateSocketFolder()));
  if (folder.isEmpty()) return {};
  const QString file = QDir(folder).filePath(socketFileName(programFolder));
  // A folder too deep for a socket's path holds none.
  return addressOf(file).length != 0 ? file : QString();
}

QtInstance::Place QtInstance::takePlace() {
  const SocketAddress address = addressOf(name_);
  if (address.length == 0) return Place::Unavailable;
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
  // that died. From here on this copy is the running one, answering or not.
  ::unlink(address.socket.sun_path);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener < 0) return Place::Taken;
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&address.socket), address.length) != 0 ||
      ::listen(listener, SOMAXCONN) != 0) {
    ::close(listener);
    return Place::Taken;
  }
  listener_ = listener;
  listening_ = std::make_unique<QSocketNotifier>(static_cast<qintptr>(listener_), QSocketNotifier::Read);
  QObject::connect(listening_.get(), &QSocketNotifier::activated, listening_.get(), [this] { accept(); });
  return Place::Taken;
}

bool QtInstance::previousInstance() {
  if (lock_ >= 0 || listener_ >= 0) return false;
  // Nowhere only this user can reach: this copy runs without the check.
  if (name_.isEmpty()) return false;
  const SocketAddress address = addressOf(name_);
  const auto deadline = SocketClock::now() + kStartingWait;
  for (;;) {
    // Without a place to take (no lock can be made there) this copy runs
    // without answering, as it would alone.
    if (takePlace() != Place::HeldElsewhere) return false;
    int connected = -1;
    const Reached reached = connectAtOnce(address, connected);
    if (connected >= 0) ::close(connected);
    if (reached == Reached::ThisUser) return true;
    // Only this user can make a socket in the folder; one of anyone else
    // is not the running copy's, and holds nothing up.
    if (reached == Reached::OtherUser) return false;
    // The place is held by a copy that does not answer yet: it is starting.
    // One that never answers still holds the lock, and runs.
    if (stopped() || SocketClock::now() >= deadline) return true;
    std::this_thread::sleep_for(kRetryPause);
  }
}

bool QtInstance::activate(const std::string& title) {
  if (name_.isEmpty()) return false;
  const SocketAddress address = addressOf(name_);
  const auto deadline = SocketClock::now() + kRequestTime;
  int descriptor = -1;
  for (;;) {
    const Reached reached = connectAtOnce(address, descriptor);
    if (reached == Reached::ThisUser) break;
    // A copy whose queue is full may take the request a moment later.
    if (reached != Reached::Busy || stopped() || SocketClock::now() >= deadline) return false;
    std::this_thread::sleep_for(kRetryPause);
  }
  const QByteArray word(request_ == Request::Toggle ? kToggle : kActivate);
  const QByteArray request = word + '\n' + QByteArray::fromStdString(title) + '\n';
  const StopQuery stop = [this] { return stopped(); };
  const bool sent = sendWithin(descriptor, request.toStdString(), deadline, stop);
  // The running copy closes the connection once it has the whole request.
  ::shutdown(descriptor, SHUT_WR);
  if (sent) awaitClose(descriptor, deadline, stop);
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
