#pragma once

#include "Heliq/DateUtilities/DateComponents.hpp"
#include "platform/calendar/Calendar.hpp"

#include <string>
#include <variant>

namespace PrayerCore {

// What a notification shows and whether it plays a sound.
struct NotificationContent {
    std::string title;
    std::string body;
    bool playsDefaultSound = false;  // the desktop's default notification sound, or silence

    bool operator==(const NotificationContent&) const = default;
};

// Fires when the wall clock of `calendar` shows the given fields. The fields are read in that
// calendar and its zone, so the same trigger fires at the same instant whatever the machine's zone.
struct CalendarNotificationTrigger {
    Heliq::DateComponents dateComponents;
    platform::Calendar calendar = platform::Calendar::gregorianGMT();
    bool repeats = false;

    bool operator==(const CalendarNotificationTrigger&) const = default;
};

// Fires `timeInterval` seconds after the request was added.
struct TimeIntervalNotificationTrigger {
    double timeInterval = 0.0;
    bool repeats = false;

    bool operator==(const TimeIntervalNotificationTrigger&) const = default;
};

using NotificationTrigger = std::variant<CalendarNotificationTrigger, TimeIntervalNotificationTrigger>;

// One notification handed to the notification center. The identifier is the request's identity there:
// adding a request under an identifier that is already pending replaces the pending one.
struct NotificationRequest {
    std::string identifier;
    NotificationContent content;
    NotificationTrigger trigger;

    bool operator==(const NotificationRequest&) const = default;
};

} // namespace PrayerCore
