#pragma once

#include "Heliq/DateUtilities/Date.hpp"

#include <string>

namespace PrayerCore {

// One planned notification: when it goes off and what it says. The identifier is stable across plans
// (the same prayer on the same day always gets the same one), which is what lets the scheduler replace
// the pending notifications without duplicates. It carries no notification prefix.
struct PrayerReminder {
    std::string id;     // unique within one plan
    Heliq::Date date;   // delivery instant
    std::string title;  // already translated
    std::string body;   // already translated

    bool operator==(const PrayerReminder&) const = default;
};

} // namespace PrayerCore
