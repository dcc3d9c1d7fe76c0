/*
 * Gives each PrayerError case a fixed English message, which both what() and errorDescription()
 * return.
 */
#include "PrayerCore/Records/PrayerError.hpp"

namespace PrayerCore {

const char* PrayerError::what() const noexcept
{
    switch (value_) {
    case invalidInput: return "Check the coordinates, time zone, and calculation settings.";
    case unavailable: return "Prayer times could not be calculated for this location and date.";
    case invalidSchedule: return "These adjustments put prayer times out of order. Reduce the adjustments.";
    case notificationCapacity:
        return "Too many pending reminders. Disable some prayer or advance reminders and try again.";
    }
    // Reached only for a Case value outside the four enumerators.
    return "";
}

std::string PrayerError::errorDescription() const
{
    return what();
}

} // namespace PrayerCore
