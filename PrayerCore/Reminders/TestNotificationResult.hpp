#pragma once

namespace PrayerCore {

// What came of a test notification.
enum class TestNotificationResult {
    queued,   // the test request was added
    blocked,  // notifications are not allowed
};

} // namespace PrayerCore
