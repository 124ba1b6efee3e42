// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace quorlane {

namespace {
// Allows one holder per data folder and turns a later start into a request to that holder. The
// constructor derives the path stem shared by lock and socket. Claim() then either takes the lock
// and listens, or connects to the holder and sends the request, which OnConnection() there turns
// into ShowRequested().
constexpr int kSocketWaitMs = 2000;
constexpr char kShowRequest[] = "show\n";
}  // namespace

CSingleInstance::CSingleInstance(const QString& dataFolder, QObject* parent) : QObject(parent) {
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) runtime = QDir::tempPath();
  // Hashing the absolute path gives a relative and an absolute spelling of one folder the same
  // key.
  const QByteArray key =
      QCryptographicHash::hash(QDir(dataFolder).absolutePath().toUtf8(), QCryptographicHash::Sha256).toHex();
  base_ = runtime + "/quorlane-" + QString::fromLatin1(key.left(16));
  connect(&server_, &QLocalServer::newConnection, this, &CSingleInstance::OnConnection);
}

CSingleInstance::~CSingleInstance() { server_.close(); }

bool CSingleInstance::Claim() {
  auto lock = std::make_unique<QLockFile>(base_ + ".lock");
  lock->setStaleLockTime(0);  // a lock is stale only when its process is gone
  if (!lock->tryLock(0)) {
    QLocalSocket socket;
    socket.connectToServer(base_ + ".socket");
    if (socket.waitForConnected(kSocketWaitMs)) {
      socket.write(kShowRequest);
      socket.waitForBytesWritten(kSocketWaitMs);
      socket.disconnectFromServer();
    }
    return false;
  }
  lock_ = std::move(lock);
  // A socket file left by a holder that crashed would make listen() fail. Removing it must wait
  // until the lock is held, or a live holder would lose its socket.
  QLocalServer::removeServer(base_ + ".socket");
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  server_.listen(base_ + ".socket");
  return true;
}

void CSingleInstance::OnConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->readAll().startsWith("show")) emit ShowRequested();
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  }
}

}  // namespace quorlane
