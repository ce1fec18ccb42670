#include "platform/qt/instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <unistd.h>

#include "platform/qt/units.h"

namespace qb {

namespace {

constexpr int kWaitMilliseconds = 1000;
constexpr char kActivate[] = "activate";

} // namespace

QtInstance::QtInstance(const std::string& programFolder, Activated activated)
    : name_(socketName(programFolder)), activated_(std::move(activated)) {}

QtInstance::~QtInstance() = default;

QString QtInstance::socketName(const std::string& programFolder) {
  const QByteArray folder = QByteArray::fromStdString(programFolder);
  const QString hash =
      QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));
  const QString name = QStringLiteral("quillbay-%1-%2").arg(getuid()).arg(hash);
  // The user's own runtime folder where there is one; the socket is
  // restricted to the user in any case.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(runtime).exists()) return QDir(runtime).filePath(name);
  return name;
}

bool QtInstance::previousInstance() {
  if (server_) return false;
  QLocalSocket probe;
  probe.connectToServer(name_);
  if (probe.waitForConnected(kWaitMilliseconds)) {
    probe.disconnectFromServer();
    return true;
  }
  listen();
  return false;
}

bool QtInstance::activate(const std::string& title) {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(kWaitMilliseconds)) return false;
  socket.write(QByteArray(kActivate) + '\n' + QByteArray::fromStdString(title) + '\n');
  const bool written = socket.waitForBytesWritten(kWaitMilliseconds);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWaitMilliseconds);
  return written;
}

void QtInstance::listen() {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) {
    // No copy answered, so the socket file is left from one that died.
    QLocalServer::removeServer(name_);
    server_->listen(name_);
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
      QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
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
