#pragma once

#include <stdexcept>
#include <string>

namespace PrayerCore {

// A failure reported by the notification center. The code tells the failures apart that callers
// treat differently; `notificationsNotAllowed` means the user or the desktop does not let this program
// show notifications, which the scheduler reads as a refusal rather than as a fault.
class NotificationError : public std::runtime_error {
public:
    enum Code : int {
        notificationsNotAllowed = 1,
        // The request could not be stored or delivered (the center's storage or service failed).
        notificationUnavailable = 2,
    };

    NotificationError(Code code, const std::string& message) : std::runtime_error(message), code_(code) {}

    Code code() const { return code_; }

private:
    Code code_;
};

} // namespace PrayerCore
