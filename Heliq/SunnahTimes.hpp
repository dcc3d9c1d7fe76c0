#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "Heliq/PrayerTimes.hpp"

#include <optional>

namespace Heliq {

// The middle and the start of the last third of the night that runs from a day's Maghrib to the
// next day's Fajr, both rounded to the nearest minute.
struct SunnahTimes {
    Date middleOfTheNight;
    Date lastThirdOfTheNight;

    // Absent when the next day has no prayer times.
    static std::optional<SunnahTimes> create(const PrayerTimes& prayerTimes);
};

} // namespace Heliq
