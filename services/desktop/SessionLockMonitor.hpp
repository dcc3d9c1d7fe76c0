#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace platform {

// Whether the user's session is locked: logind's LockedHint of this session on the system bus, and the
// screen saver's ActiveChanged on the session bus, whichever speaks. Without either bus the session
// counts as unlocked and nothing is reported.
class SessionLockMonitor : public QObject {
    Q_OBJECT
public:
    SessionLockMonitor(QDBusConnection systemBus = QDBusConnection::systemBus(),
                       QDBusConnection sessionBus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    bool isLocked() const { return locked_; }

signals:
    void lockedChanged(bool locked);

private slots:
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void screenSaverActiveChanged(bool active);

private:
    void setLocked(bool locked);

    bool locked_ = false;
};

} // namespace platform
