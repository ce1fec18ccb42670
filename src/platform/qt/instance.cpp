#include "platform/qt/instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <cerrno>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/qt/units.h"

namespace qb {

namespace {

constexpr int kWaitMilliseconds = 1000;
constexpr char kActivate[] = "activate";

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

// True when the process at the other end of a connected socket runs as this
// user.
bool peerIsThisUser(qintptr descriptor) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::geteuid();
}

} // namespace

QtInstance::QtInstance(const std::string& programFolder, Activated activated)
    : name_(socketName(programFolder)), abstract_(!name_.contains(QLatin1Char('/'))),
      activated_(std::move(activated)) {}

QtInstance::~QtInstance() = default;

QString QtInstance::socketFileName(const std::string& programFolder) {
  const QByteArray folder = QByteArray::fromStdString(programFolder);
  const QString hash =
      QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));
  return QStringLiteral("quillbay-%1-%2").arg(getuid()).arg(hash);
}

QString QtInstance::socketName(const std::string& programFolder) {
  const QString folder = socketFolder();
  return folder.isEmpty() ? socketFileName(programFolder)
                          : QDir(folder).filePath(socketFileName(programFolder));
}

void QtInstance::connectToRunning(QLocalSocket& socket) const {
  if (abstract_) socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
  socket.connectToServer(name_);
  if (socket.waitForConnected(kWaitMilliseconds) && !peerIsThisUser(socket.socketDescriptor()))
    socket.abort();
}

bool QtInstance::previousInstance() {
  if (server_) return false;
  QLocalSocket probe;
  connectToRunning(probe);
  if (probe.state() == QLocalSocket::ConnectedState) {
    probe.disconnectFromServer();
    return true;
  }
  listen();
  return false;
}

bool QtInstance::activate(const std::string& title) {
  QLocalSocket socket;
  connectToRunning(socket);
  if (socket.state() != QLocalSocket::ConnectedState) return false;
  socket.write(QByteArray(kActivate) + '\n' + QByteArray::fromStdString(title) + '\n');
  const bool written = socket.waitForBytesWritten(kWaitMilliseconds);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWaitMilliseconds);
  return written;
}

void QtInstance::listen() {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(abstract_ ? QLocalServer::AbstractNamespaceOption
                                      : QLocalServer::UserAccessOption);
  if (!server_->listen(name_) && !abstract_) {
    // No copy of this user answered, so the socket file is left from one
    // that died. A name another user holds in the abstract namespace stays
    // theirs: this copy runs without answering.
    QLocalServer::removeServer(name_);
    server_->listen(name_);
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
      QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      if (!peerIsThisUser(client->socketDescriptor())) {
        client->abort();
        client->deleteLater();
        continue;
      }
      QObject::connect(client, &QLocalSocket::readyRead, client, [this, client] {
        // A whole request is two lines: the word, then the title.
        const QByteArray received = client->peek(client->bytesAvailable());
        if (received.count('\n') < 2) return;
        const QList<QByteArray> lines = client->readAll().split('\n');
        if (lines.value(0) != kActivate || !activated_) return;
        activated_(lines.value(1).toStdString());
      });
    }
  });
}

} // namespace qb
