#include "services/desktop/SingleInstance.hpp"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using SingleInstanceMessage::headerBytes;
using SingleInstanceMessage::maximumPacketBytes;
// A connection that has not delivered its message by then is dropped.
constexpr int readTimeoutMs = 2000;

bool isPrivateFolder(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0077) == 0;
}

// A folder of this user's (followed through links, as the cache folder may be one) that nobody else may
// write into.
bool isOwnFolderClosedToOthers(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0022) == 0;
}

// An activation token as compositors hand them out: printable ASCII without spaces, of modest length.
} // namespace

QString SingleInstance::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) {
        return runtime;
    }
    // Without a runtime folder: a folder of our own in our own cache folder. A shared folder such as /tmp
    // would let another user create the folder first and put a socket there in our name.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache)) {
        const QString home = QDir::homePath();
        if (home.isEmpty() || !QDir::isAbsolutePath(home) || home == QDir::rootPath()) {
            return QString();
        }
        cache = home + QStringLiteral("/.cache");
    }
    if (!QFileInfo::exists(cache)) {
        QDir().mkpath(cache);
        ::chmod(QFile::encodeName(cache).constData(), 0700);
    }
    if (!isOwnFolderClosedToOthers(cache)) {
        return QString();
    }
    const QString fallback = cache + QStringLiteral("/orvessa-instance");
    ::mkdir(QFile::encodeName(fallback).constData(), 0700);
    return isPrivateFolder(fallback) ? fallback : QString();
}

SingleInstance::SingleInstance(QString name, QString folder, QObject* parent) : QObject(parent)
{
    if (folder.isEmpty()) {
        folder = defaultFolder();
    }
    if (!folder.isEmpty()) {
        socketPath_ = folder + QLatin1Char('/') + name + QStringLiteral(".socket");
    }
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Role SingleInstance::start(const QString& message, int timeoutMs, const QString& activationToken)
{
    if (socketPath_.isEmpty()) {
        return Role::failed;
    }
    // Two copies started at the same moment must not both take the socket, so the look and the take
    // happen under a lock. The lock of a killed copy is stale: its process no longer exists.
    QLockFile lock(socketPath_ + QStringLiteral(".lock"));
    if (!lock.tryLock(timeoutMs)) {
        return Role::failed;
    }

    QLocalSocket client;
    client.connectToServer(socketPath_);
    if (client.waitForConnected(timeoutMs)) {
        client.write(SingleInstanceMessage::encode(message, activationToken));
        client.waitForBytesWritten(timeoutMs);
        client.disconnectFromServer();
        return Role::secondary;
    }

    // Nobody answers: whatever socket file is there was left by a copy that ended without removing it.
    QLocalServer::removeServer(socketPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_)) {
        server_.reset();
        return Role::failed;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Role::primary;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        socket->setReadBufferSize(headerBytes + maximumPacketBytes);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A copy that connects and then says nothing is let go.
        QTimer::singleShot(readTimeoutMs, socket, [socket] { socket->abort(); });
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    if (socket->property("done").toBool()) {
        return;
    }
    const auto message = SingleInstanceMessage::decode(socket->peek(headerBytes + maximumPacketBytes));
    if (!message) {
        return;
    }
    socket->setProperty("done", true);
    socket->abort();
    emit messageReceived(message->text, message->token);
}

} // namespace platform
