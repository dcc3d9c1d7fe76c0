#include "services/desktop/SingleInstance.hpp"

#include "platform/storage/FileDescriptor.hpp"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

QString socketPathIn(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name + QStringLiteral(".socket");
}

// Whether a socket address can hold the path of the socket `name` in `folder`, with its closing NUL.
bool fitsSocketAddress(const QString& folder, const QString& name)
{
    return std::size_t(QFile::encodeName(socketPathIn(folder, name)).size()) < sizeof(sockaddr_un::sun_path);
}

// What a running copy made of a try to hand it the message.
enum class Answer {
    taken,   // connected and the whole message sent
    nobody,  // no copy listens: no file there, a socket left by a copy that ended, or no socket at all
    busy,    // a copy listens but takes nothing now: its queue is full, or the message did not go out
    unknown, // the socket cannot be tried (too long a path, no permission, ...)
};

// Connects without waiting to be accepted (a copy that is stopped, or too busy, lets its queue fill up;
// then connect says so at once) and sends the packet, waiting at most `timeoutMs` for room to send it.
Answer handOver(const QByteArray& path, const QByteArray& packet, int timeoutMs)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof(address.sun_path))
        return Answer::unknown;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.value < 0)
        return Answer::unknown;
    if (::connect(socket.value, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        switch (errno) {
        // Linux answers both a socket nobody listens on and a file that is no socket so.
        case ECONNREFUSED:
        case ENOENT: return Answer::nobody;
        case EAGAIN:
        case EINPROGRESS:
        case EINTR: return Answer::busy;
        default: return Answer::unknown;
        }
    }
    QElapsedTimer waited;
    waited.start();
    for (qsizetype sent = 0; sent < packet.size();) {
        const ssize_t written = ::send(socket.value, packet.constData() + sent, std::size_t(packet.size() - sent), MSG_NOSIGNAL);
        if (written >= 0) {
            sent += written;
            continue;
        }
        if (errno == EINTR)
            continue;
        const int left = timeoutMs - int(waited.elapsed());
        if (errno != EAGAIN || left <= 0)
            return Answer::busy; // a copy that went away meanwhile is found missing by the next try
        pollfd writable {socket.value, POLLOUT, 0};
        ::poll(&writable, 1, left);
    }
    return Answer::taken;
}

// Hands the packet over like handOver, and tries a copy that takes nothing now again until
// busyPatienceMs have passed: `busy` only for a copy that stayed so.
Answer offer(const QByteArray& path, const QByteArray& packet, int timeoutMs)
{
    constexpr int patienceMs = SingleInstance::busyPatienceMs;
    constexpr int retryMs = SingleInstance::busyRetryMs;
    QElapsedTimer patience;
    patience.start();
    for (;;) {
        const Answer answer = handOver(path, packet, timeoutMs);
        if (answer != Answer::busy || patience.elapsed() + retryMs > patienceMs) {
            return answer;
        }
        QThread::msleep(retryMs);
    }
}

// A folder of our own in our own cache folder, created on demand; empty when there is none fit for the
// socket `name`. A shared folder such as /tmp would let another user create the folder first and put a
// socket there in our name.
QString cacheFolder(const QString& name)
{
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
    if (!fitsSocketAddress(fallback, name)) {
        return QString();
    }
    ::mkdir(QFile::encodeName(fallback).constData(), 0700);
    return isPrivateFolder(fallback) ? fallback : QString();
}

} // namespace

QString SingleInstance::defaultFolder(const QString& name)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()
        && fitsSocketAddress(runtime, name)) {
        return runtime;
    }
    // Without a runtime folder (or one too deep for a socket's path).
    return cacheFolder(name);
}

SingleInstance::SingleInstance(QString name, QString folder, std::filesystem::path lockFile, QObject* parent)
    : QObject(parent), name_(std::move(name)), lockFile_(std::move(lockFile)), folderChosen_(folder.isEmpty())
{
    if (folder.isEmpty()) {
        folder = defaultFolder(name_);
    }
    if (!folder.isEmpty()) {
        socketPath_ = socketPathIn(folder, name_);
    }
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Role SingleInstance::start(const QString& message, int timeoutMs, const QString& activationToken)
{
    const Role socketRole = startSocket(message, timeoutMs, activationToken);
    if (socketRole == Role::secondary || socketRole == Role::busy || lockFile_.empty()) {
        return socketRole;
    }
    // Taken after the socket, so that two copies started at the same moment meet at the socket first and
    // the later one hands its message over; before anything of the program's own is written.
    lock_.emplace(lockFile_);
    switch (lock_->state()) {
    case InstanceLock::State::held: return Role::primary;
    case InstanceLock::State::taken:
        // A copy that could not have the socket (started where it was out of reach) runs already. This
        // copy's socket goes again, so that later copies find the running copy's lock too.
        server_.reset();
        return Role::running;
    case InstanceLock::State::unavailable: break;
    }
    return socketRole;
}

SingleInstance::Role SingleInstance::startSocket(const QString& message, int timeoutMs, const QString& activationToken)
{
    if (socketPath_.isEmpty()) {
        return Role::failed;
    }
    const QByteArray packet = SingleInstanceMessage::encode(message, activationToken);
    if (const std::optional<Role> role = startAt(packet, timeoutMs)) {
        return *role;
    }
    // The start lock cannot be opened: a file of another user's (left by a copy run with su, which keeps
    // the runtime folder), one without permissions, a folder, a link to nowhere. Every copy of ours finds
    // it so until the session ends, so every copy moves on the same way, to the folder in the cache, and
    // they meet there as they would have in the runtime folder.
    const QString fallback = folderChosen_ ? cacheFolder(name_) : QString();
    if (fallback.isEmpty() || fallback == QFileInfo(socketPath_).path()) {
        return Role::failed;
    }
    // A copy that listens in the runtime folder all the same (one that started before the lock became
    // unopenable, or of an earlier version that did not move on) is the running copy: it gets the message,
    // or, too busy to take it, is reported; a second copy beside it would write the same files. A socket
    // nobody listens on, or one we may not reach (another user's), is passed over.
    switch (offer(QFile::encodeName(socketPath_), packet, timeoutMs)) {
    case Answer::taken: return Role::secondary;
    case Answer::busy: return Role::busy;
    case Answer::nobody:
    case Answer::unknown: break;
    }
    socketPath_ = socketPathIn(fallback, name_);
    return startAt(packet, timeoutMs).value_or(Role::failed);
}

std::optional<SingleInstance::Role> SingleInstance::startAt(const QByteArray& packet, int timeoutMs)
{
    // The start lock lives beside the socket, in the folder chosen for both; it never makes one.
    if (!QFileInfo(QFileInfo(socketPath_).path()).isDir()) {
        return Role::failed;
    }
    // Two copies started at the same moment must not both take the socket, so the look and the take
    // happen under a lock. It is the system's lock on the open file, which goes with the copy that holds
    // it however that copy ends: neither what the file holds (nothing, a crash's leftovers, an earlier
    // version's notes, another machine's) nor its age can keep a start out. Held, it belongs to a copy
    // that is starting; held longer than the timeout, to one that is stuck: one runs.
    const InstanceLock lock(QFile::encodeName(socketPath_ + QStringLiteral(".lock")).toStdString(),
                            std::chrono::milliseconds(timeoutMs));
    switch (lock.state()) {
    case InstanceLock::State::held: break;
    case InstanceLock::State::taken: return Role::busy;
    case InstanceLock::State::unavailable: return std::nullopt;
    }

    // A copy that runs but takes nothing now (stopped, or busy with its full queue) keeps its socket:
    // removing it would start a second copy beside it.
    switch (offer(QFile::encodeName(socketPath_), packet, timeoutMs)) {
    case Answer::taken: return Role::secondary;
    case Answer::busy: return Role::busy;
    case Answer::unknown: return Role::failed;
    case Answer::nobody: break;
    }

    // Nobody listens: whatever is at the path was left by a copy that ended without removing its socket.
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
