/*
 * Finds a prayer's start in a day's schedule by a linear scan over the events, returning the first
 * match.
 */
#include "PrayerCore/Records/DailySchedule.hpp"

#include <stdexcept>
#include <string>

namespace PrayerCore {

Heliq::Date DailySchedule::operator[](Prayer prayer) const
{
    for (const PrayerEvent& event : events) {
        if (event.prayer == prayer) {
            return event.date;
        }
    }
    throw std::logic_error("the schedule holds no " + std::string(rawValue(prayer)));
}

} // namespace PrayerCore
