#pragma once

#include "PrayerCore/Reminders/NotificationRequest.hpp"
#include "platform/tasks/Task.hpp"

namespace platform {

// The desktop's notification service as the notification center sees it: something that shows a
// notification now and tells whether it is there at all. The center decides what is shown and when;
// a deliverer only carries it out, so the scheduling is tested without a bus.
//
// Threading: main thread only.
class NotificationDeliverer {
public:
    virtual ~NotificationDeliverer() = default;

    // Shows the request's title and body now, with the desktop's default notification sound when
    // `withSound` is true and silently otherwise. Does not wait for the service; a failure is logged.
    virtual void deliver(const PrayerCore::NotificationRequest& request, bool withSound) = 0;

    // Whether the notification service answers on the desktop (is running or can be started). Never fails.
    virtual Task<bool> serviceAnswers() = 0;

protected:
    NotificationDeliverer() = default;
    NotificationDeliverer(const NotificationDeliverer&) = default;
    NotificationDeliverer& operator=(const NotificationDeliverer&) = default;
};

} // namespace platform
