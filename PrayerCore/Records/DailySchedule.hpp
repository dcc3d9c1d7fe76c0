#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Records/Place.hpp"
#include "PrayerCore/Records/Prayer.hpp"
#include "PrayerCore/Records/PrayerEvent.hpp"

#include <vector>

namespace PrayerCore {

// One day at one place: the six prayer starts in day order.
struct DailySchedule {
    Heliq::Date day;  // start of the day in the place's time zone
    Place place;
    std::vector<PrayerEvent> events;
    bool usedPolarFallback = false;  // computed at a latitude moved toward the equator

    // The instant of the first event of the prayer. Every schedule the engine builds holds all six;
    // asking for a missing prayer is a programming error and throws std::logic_error.
    Heliq::Date operator[](Prayer prayer) const;
};

} // namespace PrayerCore
