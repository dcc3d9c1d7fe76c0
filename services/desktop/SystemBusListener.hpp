#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QDBusPendingCallWatcher;

namespace platform {

// Listens on the system bus for what the system services announce:
//   - timedated (org.freedesktop.timedate1): a changed "Timezone" property;
//   - logind (org.freedesktop.login1): PrepareForSleep(false), sent when the machine has resumed;
//   - logind: the "Active" property of the user's session turning true (the session became the one in
//     front again, after a switch of users or an unlock of the seat).
// The session is the one named by `sessionId`, or the session of this process when that is empty; its
// object is looked up asynchronously. Without a connected bus, or without those services, nothing is
// ever reported.
//
// Threading: create it, and get the handlers called, on the main thread.
class SystemBusListener final : public QObject {
    Q_OBJECT

public:
    struct Handlers {
        std::function<void()> timeZoneChanged;
        std::function<void()> didWake;
        std::function<void()> sessionDidBecomeActive;
    };

    SystemBusListener(QDBusConnection bus, QString sessionId, Handlers handlers);
    ~SystemBusListener() override;

    // The session object whose "Active" property is watched, once it is known.
    QString sessionPath() const { return sessionPath_; }

private Q_SLOTS:
    void timedatePropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void prepareForSleep(bool starting);
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void sessionFound(QDBusPendingCallWatcher* call);

    QDBusConnection bus_;
    Handlers handlers_;
    QString sessionPath_;
};

} // namespace platform
