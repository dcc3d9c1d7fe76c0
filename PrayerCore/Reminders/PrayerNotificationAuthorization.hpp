#pragma once

#include "platform/tasks/Task.hpp"

namespace PrayerCore {

// Whether this program may show notifications. The values are those the desktop's notification
// services use on the platform this program also runs on (0 to 4); a center may report a value beyond
// them, which every caller treats like `denied`.
enum class NotificationAuthorizationStatus : int {
    notDetermined = 0,  // the user has not been asked yet
    denied = 1,
    authorized = 2,
    provisional = 3,  // delivered quietly until the user decides
    ephemeral = 4,    // granted for a limited time
};

// What a permission request asks for; combine with |.
enum class NotificationAuthorizationOptions : unsigned {
    none = 0,
    badge = 1,
    sound = 2,
    alert = 4,
};

constexpr NotificationAuthorizationOptions operator|(NotificationAuthorizationOptions a,
                                                     NotificationAuthorizationOptions b)
{
    return static_cast<NotificationAuthorizationOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// The permission side of the notification center.
//
// Threading: called from tasks on the main executor; implementations answer through it.
class PrayerNotificationAuthorization {
public:
    virtual ~PrayerNotificationAuthorization() = default;

    // The current status. Never fails.
    virtual platform::Task<NotificationAuthorizationStatus> currentAuthorizationStatus() = 0;

    // Asks the user for permission; true when it was granted. May fail with NotificationError
    // (notificationsNotAllowed when the desktop refuses without asking) or another error.
    virtual platform::Task<bool> requestAuthorization(NotificationAuthorizationOptions options) = 0;

protected:
    PrayerNotificationAuthorization() = default;
    PrayerNotificationAuthorization(const PrayerNotificationAuthorization&) = default;
    PrayerNotificationAuthorization& operator=(const PrayerNotificationAuthorization&) = default;
};

} // namespace PrayerCore
