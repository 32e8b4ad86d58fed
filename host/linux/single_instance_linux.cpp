#include "single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace tamiro::host {

namespace {

constexpr char kActivateRequest[] = "show\n";

// Per user session: the runtime directory is private to the user (0700); without one, a
// per-user name in the temporary directory.
QString socketPath(const QString &name)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(name);
    return QDir(QDir::tempPath()).filePath(name + QStringLiteral("-%1").arg(getuid()));
}

} // namespace

class SingleInstance::Impl {
public:
    QString path;
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<QLocalServer> server;
};

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , d(std::make_unique<Impl>())
{
    d->path = socketPath(name);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::becomePrimary()
{
    // The lock decides who is primary (a crashed primary's stale lock is taken over); the
    // socket only carries the activation request.
    d->lock = std::make_unique<QLockFile>(d->path + QStringLiteral(".lock"));
    if (!d->lock->tryLock(0)) {
        if (d->lock->error() == QLockFile::LockFailedError)
            return false;
        return true; // cannot create the lock at all: run unguarded
    }
    QLocalServer::removeServer(d->path);
    d->server = std::make_unique<QLocalServer>();
    d->server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!d->server->listen(d->path))
        return true; // still the one instance, just not reachable
    connect(d->server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = d->server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    if (socket->readLine() == kActivateRequest)
                        emit activationRequested();
                }
            });
        }
    });
    return true;
}

bool SingleInstance::activateRunningInstance()
{
    // The primary may be starting right now and not listen yet: try for a short while.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(d->path);
        if (socket.waitForConnected(500)) {
            socket.write(kActivateRequest);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return true;
        }
        usleep(100 * 1000);
    }
    return false;
}

} // namespace tamiro::host
