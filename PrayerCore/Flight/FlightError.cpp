/*
 * Maps each FlightError case to its fixed English message; what() returns string literals, so the
 * pointer stays valid for the whole run, and errorDescription copies it into a string.
 */
#include "PrayerCore/Flight/FlightError.hpp"

namespace PrayerCore {

const char* FlightError::what() const noexcept
{
    switch (value_) {
    case invalidPlan: return "Choose valid airports and a flight duration between 15 minutes and 24 hours.";
    case ambiguousRoute: return "This route needs waypoints because the airports are nearly antipodal.";
    case invalidLocalTime:
        return "This local date or time is invalid. Check the airport time zone and daylight-saving transition.";
    }
    return "";
}

std::string FlightError::errorDescription() const
{
    return what();
}

} // namespace PrayerCore
