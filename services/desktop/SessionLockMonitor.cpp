/*
 * Tracks the lock state from two sources. The constructor asks logind for this process's session,
 * subscribes to that session's PropertiesChanged and reads LockedHint once. It also subscribes to
 * ActiveChanged from any sender at two screen saver paths on the session bus. Both slots feed
 * setLocked, so whichever source reported last decides the state. Each blocking query waits at
 * most queryTimeout.
 */
#include "services/desktop/SessionLockMonitor.hpp"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

#include <unistd.h>

namespace platform {

namespace {

const QString login1Service = QStringLiteral("org.freedesktop.login1");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString screenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");

// A lock-state query must not hold up the widgets when a bus is slow to answer.
constexpr int queryTimeout = 1000;

} // namespace

SessionLockMonitor::SessionLockMonitor(QDBusConnection systemBus, QDBusConnection sessionBus, QObject* parent)
    : QObject(parent)
{
    if (systemBus.isConnected()) {
        QDBusMessage request = QDBusMessage::createMethodCall(login1Service, QStringLiteral("/org/freedesktop/login1"),
                                                              QStringLiteral("org.freedesktop.login1.Manager"),
                                                              QStringLiteral("GetSessionByPID"));
        request << static_cast<quint32>(::getpid());
        // An error reply or a timeout leaves the monitor without logind; only the screen saver can
        // then report.
        const QDBusReply<QDBusObjectPath> session = systemBus.call(request, QDBus::Block, queryTimeout);
        if (session.isValid()) {
            const QString path = session.value().path();
            // The subscription comes before the Get below, so a change made right after the read
            // is still delivered.
            systemBus.connect(login1Service, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                              SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
            QDBusMessage get = QDBusMessage::createMethodCall(login1Service, path, propertiesInterface, QStringLiteral("Get"));
            get << sessionInterface << QStringLiteral("LockedHint");
            const QDBusReply<QDBusVariant> hint = systemBus.call(get, QDBus::Block, queryTimeout);
            if (hint.isValid()) {
                // Any lockedChanged sent here fires inside the constructor, before anyone can
                // connect, so callers read isLocked() afterwards.
                setLocked(hint.value().variant().toBool());
            }
        }
    }
    if (sessionBus.isConnected()) {
        // An empty service name matches a signal from any sender on either path.
        for (const QString& path : {QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver")}) {
            sessionBus.connect(QString(), path, screenSaverInterface, QStringLiteral("ActiveChanged"), this,
                               SLOT(screenSaverActiveChanged(bool)));
        }
    }
}

void SessionLockMonitor::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
{
    // PropertiesChanged reports changes of every interface on the session object; only LockedHint
    // of the session interface counts.
    if (interface != sessionInterface) {
        return;
    }
    const auto hint = changed.find(QStringLiteral("LockedHint"));
    if (hint != changed.end()) {
        setLocked(hint->toBool());
    }
}

void SessionLockMonitor::screenSaverActiveChanged(bool active)
{
    setLocked(active);
}

void SessionLockMonitor::setLocked(bool locked)
{
    // Duplicate reports are dropped: logind's LockedHint true followed by the screen saver's
    // ActiveChanged(true) emits only once.
    if (locked == locked_) {
        return;
    }
    locked_ = locked;
    emit lockedChanged(locked);
}

} // namespace platform
