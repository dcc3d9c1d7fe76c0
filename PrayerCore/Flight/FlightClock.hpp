#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Records/AppPreferences.hpp"
#include "PrayerCore/Records/Enumeration.hpp"
#include "PrayerCore/Flight/FlightPlan.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace PrayerCore {

// The clock in which flight times are shown. The raw value is also the identity and the display text
// (callers translate it): "UTC", "Departure time", "Arrival time".
enum class FlightClock { utc, departure, arrival };

std::string_view rawValue(FlightClock clock);
template <>
const std::vector<FlightClock>& allCases<FlightClock>();

// The instant in the clock's zone (offset 0 for utc, the airport's zone otherwise, offset 0 when the
// system does not know the airport's zone) in the preferences' language: "d MMM · " when `includeDate`,
// then "HH:mm" or "h:mm a" by `preferences.use24Hour`, then the zone's short name.
std::string format(FlightClock clock, Heliq::Date instant, const FlightPlan& plan, const AppPreferences& preferences,
                   bool includeDate);

} // namespace PrayerCore
