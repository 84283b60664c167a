/*
 * Lets one process per key be the first instance: a QLockFile in the temp directory decides, and
 * its holder opens a QLocalServer under the same cleaned key. A later process calls SendToFirst,
 * which connects, writes a four-byte magic number followed by UTF-8 text and disconnects. The
 * first instance reads the whole message on disconnect and emits ActivationRequested. A file-level
 * unique_ptr holds the process's own lock from AcquireFirstInstance until ReleaseFirstInstance.
 */
#include "core/Zeb_SingleInstance.h"

#include "core/Zeb_ProcessIdentity.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

constexpr quint32 kActivationMagic = 0xAFAF;

std::unique_ptr<TSingleInstance> processLock;

} // namespace

TSingleInstance::TSingleInstance(const QString &key, QObject *parent)
    : QObject(parent), lock_(QDir(QDir::tempPath()).filePath(InstanceFileBase(key) + QStringLiteral(".lock"))),
      serverName_(InstanceFileBase(key))
{
    // The lock lives as long as the program: only a dead owner makes it stale,
    // never its age.
    lock_.setStaleLockTime(0);
    // A timeout of 0 returns at once instead of waiting for another owner to let go.
    first_ = lock_.tryLock(0);
    if (first_)
        startServer();
}

TSingleInstance::~TSingleInstance()
{
    Release();
}

QString TSingleInstance::LockFileName() const
{
    return lock_.fileName();
}

void TSingleInstance::startServer()
{
    // Holding the lock means any socket file of this name was left by a dead owner.
    QLocalServer::removeServer(serverName_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server_->nextPendingConnection()) {
            // The sender disconnects after writing, so the message is read whole on disconnect.
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] { readRequest(socket); });
            connect(socket, &QLocalSocket::readyRead, this, [socket] {
                // Aborting once more than magic plus the maximum text is buffered keeps a sender
                // from growing the buffer without end.
                if (socket->bytesAvailable() > 4 + kMaxMessageBytes)
                    socket->abort();
            });
        }
    });
    server_->listen(serverName_);
}

void TSingleInstance::readRequest(QLocalSocket *socket)
{
    // Deleted later because this runs inside the socket's own disconnected signal.
    socket->deleteLater();
    const QByteArray data = socket->readAll();
    // Fewer than 4 bytes cannot hold the magic number.
    if (data.size() < 4 || data.size() > 4 + kMaxMessageBytes)
        return;
    QDataStream stream(data);
    quint32 magic = 0;
    // QDataStream writes and reads the quint32 as the same 4 bytes, matching SendToFirst.
    stream >> magic;
    if (magic != kActivationMagic)
        return;
    emit ActivationRequested(QString::fromUtf8(data.mid(4)));
}

void TSingleInstance::Release()
{
    if (server_) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
    // The lock is unlocked only by the process that took it.
    if (first_)
        lock_.unlock();
    first_ = false;
}

bool TSingleInstance::SendToFirst(const QString &text, int timeoutMilliseconds) const
{
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMilliseconds))
        return false;
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << kActivationMagic;
    data += text.toUtf8().left(kMaxMessageBytes);
    socket.write(data);
    const bool written = socket.waitForBytesWritten(timeoutMilliseconds);
    socket.disconnectFromServer();
    // Waits only when the disconnect has not finished at once.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMilliseconds);
    // Reports whether the bytes were written, not whether the first instance acted on them.
    return written;
}

QString FirstInstanceKey()
{
    // With title "Kalvorix1" and station "1" the key is "PREVINST:Kalvorix11", whose file base is
    // "PREVINST_Kalvorix11".
    return QStringLiteral("PREVINST:") + Identity().appTitle + Identity().stationText;
}

QString InstanceFileBase(const QString &key)
{
    QString base;
    base.reserve(key.size());
    for (QChar c : key) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
        // Every other character, such as ":" or a blank, becomes "_".
        base += plain ? c : QLatin1Char('_');
    }
    return base;
}

bool AcquireFirstInstance()
{
    // A second call replaces the lock, and destroying the old one releases it.
    processLock = std::make_unique<TSingleInstance>(FirstInstanceKey());
    return processLock->IsFirst();
}

bool IsFirstInstance()
{
    // Without an acquired lock the process counts as first.
    return !processLock || processLock->IsFirst();
}

TSingleInstance *FirstInstanceLock()
{
    return processLock.get();
}

void ReleaseFirstInstance()
{
    processLock.reset();
}
