#pragma once

#include "PrayerCore/Reminders/NotificationRequest.hpp"
#include "PrayerCore/Reminders/PrayerNotificationAuthorization.hpp"
#include "PrayerCore/Reminders/PrayerNotificationCenter.hpp"

#include <exception>
#include <functional>
#include <string>

namespace platform {

// How a notification is shown when it is delivered while the application runs; combine with |.
enum class NotificationPresentationOptions : unsigned {
    none = 0,
    badge = 1,
    sound = 2,
    list = 8,
    banner = 16,
};

constexpr NotificationPresentationOptions operator|(NotificationPresentationOptions a, NotificationPresentationOptions b)
{
    return static_cast<NotificationPresentationOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

constexpr bool contains(NotificationPresentationOptions options, NotificationPresentationOptions option)
{
    return (static_cast<unsigned>(options) & static_cast<unsigned>(option)) == static_cast<unsigned>(option);
}

// Decides how the center presents a notification that is due.
class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;
    // Called on the main thread when `request` is about to be shown; `completion` takes the answer
    // (at once or later, exactly once).
    virtual void willPresentNotification(const PrayerCore::NotificationRequest& request,
                                         std::function<void(NotificationPresentationOptions)> completion) = 0;
    // Called on the main thread when a change the center already answered could not be kept where it
    // outlives the program (a write finished later, off the main thread); `failure` is the error a change
    // refused for the same reason would carry (with the storage error nested in it, where there is one).
    // Centers that keep nothing never call it.
    virtual void notificationCenterDidFailToKeepRequests(const std::exception& failure) { (void)failure; }

protected:
    UserNotificationCenterDelegate() = default;
    UserNotificationCenterDelegate(const UserNotificationCenterDelegate&) = default;
    UserNotificationCenterDelegate& operator=(const UserNotificationCenterDelegate&) = default;
};

// The application's notification center: pending requests, delivery at their triggers, permission.
class UserNotificationCenter : public PrayerCore::PrayerNotificationCenter,
                               public PrayerCore::PrayerNotificationAuthorization {
public:
    // The delegate asked before each delivery; null for none (then everything is shown with sound as
    // the request asks). Not owned.
    virtual void setDelegate(UserNotificationCenterDelegate* delegate) = 0;
};

} // namespace platform
