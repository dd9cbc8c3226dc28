/*
 * Lets one process own an instance name and lets later starts pass it a request. Acquire takes a
 * lock file first and opens a local socket only once it holds the lock. A later start uses
 * NotifyRunning to send one text line, and the owner replies and turns it into
 * activationRequested. Release takes both down again, the socket before the lock.
 */
#include "ui/app/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <unistd.h>

namespace tarvik::ui {

namespace {
constexpr int kConnectWait = 1000; // ms
constexpr int kMaxMessage = 8192; // bytes of one request
} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), m_name(name)
{ }

SingleInstance::~SingleInstance()
{
    Release();
}

QString SingleInstance::LockPath() const
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(m_name + QStringLiteral(".lock"));
}

QString SingleInstance::ServerName() const
{
    // The user id keeps the sockets of two users apart, for instance "tarvik-1000" and
    // "tarvik-1001".
    return m_name + QLatin1Char('-') + QString::number(getuid());
}

bool SingleInstance::Acquire()
{
    m_lock = std::make_unique<QLockFile>(LockPath());
    m_lock->setStaleLockTime(0); // only a dead owner makes a lock stale
    if (!m_lock->tryLock(50)) {
        // With the lock object gone, a later Release has nothing to undo here.
        m_lock.reset();
        return false;
    }
    // A socket left behind by a crashed instance is removed first.
    QLocalServer::removeServer(ServerName());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->listen(ServerName());
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A request may arrive in pieces; nothing is read until its newline is there, and
                // a sender that exceeds the limit without one is cut off.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kMaxMessage)
                        socket->abort();
                    return;
                }
                const QString line = QString::fromUtf8(socket->readLine(kMaxMessage)).trimmed();
                // The reply goes out before the signal, so the caller does not wait while a file
                // is opened.
                socket->write("ok\n");
                socket->flush();
                socket->disconnectFromServer();
                if (line == QLatin1String("raise"))
                    emit activationRequested(QString());
                else if (line.startsWith(QLatin1String("open ")))
                    emit activationRequested(line.mid(5));
            });
        }
    });
    return true;
}

void SingleInstance::Release()
{
    if (m_server) {
        // Unlocking first would let a new owner create its socket while this one is still being
        // removed.
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

bool SingleInstance::NotifyRunning(const QString& path) const
{
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(kConnectWait))
        return false;
    const QByteArray request = path.isEmpty() ? QByteArray("raise\n") : ("open " + path.toUtf8() + "\n");
    socket.write(request);
    socket.flush();
    socket.waitForReadyRead(kConnectWait);
    socket.disconnectFromServer();
    return true;
}

} // namespace tarvik::ui
