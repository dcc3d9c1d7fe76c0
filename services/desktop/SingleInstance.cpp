#include "services/desktop/SingleInstance.hpp"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The wire format: four bytes of length (big-endian), then that many bytes: the message in UTF-8,
// followed, when there is an activation token, by a zero byte and the token. A message taken from a
// command line never holds a zero byte.
constexpr int headerBytes = 4;
constexpr int maximumPacketBytes = SingleInstance::maximumMessageBytes + 1 + SingleInstance::maximumTokenBytes;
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
bool isUsableToken(const QByteArray& token)
{
    if (token.isEmpty() || token.size() > SingleInstance::maximumTokenBytes) {
        return false;
    }
    return std::all_of(token.begin(), token.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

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
        QByteArray bytes = message.toUtf8();
        if (bytes.size() > maximumMessageBytes || bytes.contains('\0')) {
            bytes.clear();
        }
        // The token goes along even when the message could not: it still lets the window come forward.
        if (const QByteArray token = activationToken.toUtf8(); isUsableToken(token)) {
            bytes += '\0' + token;
        }
        QByteArray packet(headerBytes, '\0');
        qToBigEndian<quint32>(static_cast<quint32>(bytes.size()), packet.data());
        packet += bytes;
        client.write(packet);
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
        socket->setReadBufferSize(headerBytes + maximumMessageBytes + 1);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A copy that connects and then says nothing is let go.
        QTimer::singleShot(readTimeoutMs, socket, [socket] { socket->abort(); });
        readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket)
{
    if (socket->property("done").toBool() || socket->bytesAvailable() < headerBytes) {
        return;
    }
    QByteArray header = socket->peek(headerBytes);
    const quint32 length = qFromBigEndian<quint32>(header.constData());
    if (length > static_cast<quint32>(maximumPacketBytes)) {
        socket->setProperty("done", true);
        socket->abort();
        emit messageReceived(QString(), QString());
        return;
    }
    if (socket->bytesAvailable() < headerBytes + static_cast<qint64>(length)) {
        return;
    }
    socket->read(headerBytes);
    const QByteArray packet = socket->read(length);
    socket->setProperty("done", true);
    socket->disconnectFromServer();
    const qsizetype zero = packet.indexOf('\0');
    const QByteArray bytes = zero < 0 ? packet : packet.left(zero);
    const QByteArray token = zero < 0 ? QByteArray() : packet.mid(zero + 1);
    QString text = QString::fromUtf8(bytes);
    // Bytes that are not UTF-8 are not a link; the message still brings the window forward.
    if (bytes.size() > maximumMessageBytes || text.toUtf8() != bytes) {
        text.clear();
    }
    emit messageReceived(text, isUsableToken(token) ? QString::fromLatin1(token) : QString());
}

} // namespace platform
