#pragma once

#include "platform/storage/InstanceLock.hpp"
#include "services/desktop/SingleInstanceMessage.hpp"

#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace platform {

// Keeps the application to one running copy per user. The first copy listens on a local socket in the
// user's runtime folder; a later copy hands its message (the link it was started with, or an empty text)
// to the first one and then ends. Along with it goes the activation token the later copy was started
// with, if any, so that the first copy may raise its window where the compositor asks for one (Wayland).
//
// The first copy reads every message without waiting: a later copy that stalls, sends too much or
// disconnects early costs it nothing. A socket left behind by a copy that was killed is removed by the
// next start, but only when nobody listens on it: a running copy that is too busy or stopped to take the
// connection (its queue full) is waited for briefly and then reported, never replaced.
//
// Where the start lock in the runtime folder cannot be opened (another user's file, a folder in its
// place, ...), every copy finds it so and uses the folder in the cache instead, where they meet the same
// way; a copy that listens in the runtime folder all the same still gets the message there.
//
// The socket cannot always be had: no usable folder for it, a path too long for a socket address. So a
// copy also holds a lock for its whole life on a file of its own (InstanceLock), in a folder it must be
// able to write anyway; a later copy that cannot reach the first through the socket still finds its lock
// and ends. Only where neither works does a copy run without knowing of the others. Main thread only.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The longest message that is passed on, in bytes of UTF-8. A longer one arrives as an empty message.
    static constexpr int maximumMessageBytes = SingleInstanceMessage::maximumBytes;
    // The longest activation token that is passed on; a longer one, or one that is not printable ASCII,
    // arrives as an empty token.
    static constexpr int maximumTokenBytes = SingleInstanceMessage::maximumTokenBytes;

    // `name` names the socket inside `folder`; by default the folder is defaultFolder(name), given up for
    // the one in the cache when its start lock cannot be opened (never a folder that was given). The copy
    // that runs holds the lock on `lockFile`; without one, the socket alone decides.
    explicit SingleInstance(QString name = QStringLiteral("orvessa"), QString folder = QString(),
                            std::filesystem::path lockFile = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Role {
        primary,   // this copy runs; messages arrive through messageReceived where it could listen
        secondary, // another copy runs and took the message; this copy should end
        busy,      // another copy runs but took no message within the patience; this copy should end
        running,   // another copy holds the lock but cannot be reached through the socket; this copy should end
        failed,    // no socket could be had (no folder, a path too long, ...) and no lock: this copy runs on
                   // its own, and nothing keeps a later copy from doing the same
    };

    // How long a copy whose queue is full (or that does not take the message) is tried again before
    // start() gives up on it, and the pause between tries.
    static constexpr int busyPatienceMs = 500;
    static constexpr int busyRetryMs = 50;

    // Becomes the first copy, or hands `message` and `activationToken` (may be empty) to the running one.
    // The first copy listens on the socket where it can, and holds the lock where it can: a copy that
    // has only the lock is still the first one (primary), but later copies cannot send it their messages.
    // Waits at most `timeoutMs` for the running copy to take the message (and for a copy that is starting
    // at the same moment), and tries a copy that does not take it again for busyPatienceMs.
    Role start(const QString& message, int timeoutMs = 1000, const QString& activationToken = QString());

    // The socket's path ("<folder>/<name>.socket"); empty when there is no usable folder. After start(),
    // the one in the folder where this copy listens or handed its message over.
    const QString& socketPath() const { return socketPath_; }
    // The default folder for the socket `name`: $XDG_RUNTIME_DIR when it is an absolute path to a folder,
    // else "orvessa-instance" in the user's cache folder ($XDG_CACHE_HOME or ~/.cache), created on
    // demand, which must be this user's own and closed to everyone else. Either only where the socket's
    // path fits into a socket address. Empty when neither works.
    static QString defaultFolder(const QString& name = QStringLiteral("orvessa"));

signals:
    // A message from a later copy, at most maximumMessageBytes long (empty when it was longer or not
    // text), with the activation token that copy was started with (empty when it had none or an unusable
    // one). Emitted on the main thread.
    void messageReceived(const QString& message, const QString& activationToken);

private:
    Role startSocket(const QString& message, int timeoutMs, const QString& activationToken);
    // Becomes the first copy at socketPath_ or hands the packet over there; nothing when the start lock
    // beside it cannot be opened.
    std::optional<Role> startAt(const QByteArray& packet, int timeoutMs);
    void acceptConnections();
    void readFrom(QLocalSocket* socket);

    QString name_;
    QString socketPath_;
    std::filesystem::path lockFile_;
    // Whether the folder was chosen here rather than given, and so may be given up for another.
    bool folderChosen_;
    std::unique_ptr<QLocalServer> server_;
    std::optional<platform::InstanceLock> lock_;
};

} // namespace platform
