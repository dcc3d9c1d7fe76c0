#pragma once

#include "services/desktop/NotificationDeliverer.hpp"

#include <QDBusConnection>
#include <QString>

#include <memory>

class QObject;

namespace platform {

// Shows notifications through the desktop's notification service, `org.freedesktop.Notifications` on
// the session bus: Notify with the application name "Orvessa", the application's icon, the request's
// title as summary and body as body, no actions, the server's default expiry, the hint "desktop-entry"
// naming the application's desktop entry (so the desktop groups the notifications under Orvessa), and as
// sound either the named default ("sound-name" "message-new-instant") or silence ("suppress-sound" true).
//
// Each delivery first asks the server for its capabilities: a server that reads markup in bodies
// ("body-markup") gets '&', '<' and '>' escaped, so that a place named "A&B <C>" shows as written.
//
// The service counts as answering when some program owns its name on the bus, or the bus can start one
// for it; without a connected bus it never answers.
//
// Threading: main thread only; replies are handled by that thread's event loop. Tasks returned by
// serviceAnswers() must end before the deliverer is destroyed (they end with AbandonedContinuationError
// otherwise).
class NotificationDBusDeliverer final : public NotificationDeliverer {
public:
    static constexpr const char* serviceName = "org.freedesktop.Notifications";
    static constexpr const char* objectPath = "/org/freedesktop/Notifications";
    static constexpr const char* interfaceName = "org.freedesktop.Notifications";
    static constexpr const char* applicationName = "Orvessa";
    static constexpr const char* defaultSoundName = "message-new-instant";
    // The application's desktop entry without ".desktop", which is also the name of its icon.
    static constexpr const char* desktopEntry = "org.orvessa.Orvessa";

    // The body as a server that reads markup shows it as written.
    static QString escapedForMarkup(const QString& body);

    // On the user's session bus.
    NotificationDBusDeliverer();
    // On another connection (a private bus in tests).
    explicit NotificationDBusDeliverer(QDBusConnection connection);
    ~NotificationDBusDeliverer() override;
    NotificationDBusDeliverer(const NotificationDBusDeliverer&) = delete;
    NotificationDBusDeliverer& operator=(const NotificationDBusDeliverer&) = delete;

    void deliver(const PrayerCore::NotificationRequest& request, bool withSound) override;
    Task<bool> serviceAnswers() override;

private:
    void notify(const PrayerCore::NotificationRequest& request, bool withSound, bool bodyMarkup);

    // One call to the bus itself (NameHasOwner, ListActivatableNames); the reply's first argument, or an
    // invalid value when the call failed.
    Task<QVariant> askBus(QString method, QVariantList arguments);

    QDBusConnection connection_;
    // Parent of the watchers of calls still in flight, so that none outlives the deliverer.
    std::unique_ptr<QObject> calls_;
};

} // namespace platform
