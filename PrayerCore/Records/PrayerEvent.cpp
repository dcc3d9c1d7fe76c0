#include "PrayerCore/Records/PrayerEvent.hpp"

#include <cmath>
#include <cstdio>

namespace PrayerCore {

std::string PrayerEvent::id() const
{
    // Adding 0.0 turns the -0 of a truncated -0.9 into 0. "%.0f" writes every integral double exactly,
    // so instants far outside the 64-bit range still give a well-defined text.
    const double seconds = std::trunc(date.secondsSince1970()) + 0.0;
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", seconds);
    return std::string(rawValue(prayer)) + "-" + buffer;
}

} // namespace PrayerCore
