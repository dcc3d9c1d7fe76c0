#pragma once

#include "PrayerCore/Reminders/NotificationRequest.hpp"
#include "platform/tasks/Task.hpp"

#include <string>
#include <vector>

namespace PrayerCore {

// The pending-request side of the notification center: the requests waiting for their trigger, keyed
// by identifier. The scheduler reaches the desktop only through this interface, so its logic is tested
// against an in-memory double.
//
// Threading: called from tasks on the main executor; the asynchronous operations answer through it.
// Lifetime: the center must outlive every task that uses it.
class PrayerNotificationCenter {
public:
    virtual ~PrayerNotificationCenter() = default;

    // Every pending request, each with its identifier. Never fails.
    virtual platform::Task<std::vector<NotificationRequest>> pendingNotificationRequests() = 0;

    // Adds one request. A request whose identifier is already pending takes that request's place, so
    // re-adding an unchanged request never duplicates it. May fail (NotificationError or another error);
    // a failed add leaves the pending requests as they were.
    virtual platform::Task<void> add(NotificationRequest request) = 0;

    // Removes the pending requests with these identifiers; identifiers that are not pending are ignored.
    virtual void removePendingNotificationRequests(const std::vector<std::string>& identifiers) = 0;

protected:
    PrayerNotificationCenter() = default;
    PrayerNotificationCenter(const PrayerNotificationCenter&) = default;
    PrayerNotificationCenter& operator=(const PrayerNotificationCenter&) = default;
};

} // namespace PrayerCore
