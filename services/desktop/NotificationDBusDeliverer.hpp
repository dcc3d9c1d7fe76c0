#pragma once

#include "services/desktop/NotificationDeliverer.hpp"

#include <QDBusConnection>

#include <memory>

class QObject;

namespace platform {

// Shows notifications through the desktop's notification service, `org.freedesktop.Notifications` on
// the session bus: Notify with the application name "Orvessa", the request's title as summary and body
// as body, no actions, the server's default expiry, and as sound either the named default
// ("sound-name" "message-new-instant") or silence ("suppress-sound" true).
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
    // One call to the bus itself (NameHasOwner, ListActivatableNames); the reply's first argument, or an
    // invalid value when the call failed.
    Task<QVariant> askBus(QString method, QVariantList arguments);

    QDBusConnection connection_;
    // Parent of the watchers of calls still in flight, so that none outlives the deliverer.
    std::unique_ptr<QObject> calls_;
};

} // namespace platform
