#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Records/AppPreferences.hpp"
#include "PrayerCore/Flight/FlightEstimate.hpp"
#include "PrayerCore/Records/Place.hpp"

#include <optional>
#include <vector>

namespace PrayerCore::WidgetTimeline {

// How far ahead a widget timeline reaches: 36 hours.
inline constexpr double window = 129600.0;

// The instants at which what the widgets show changes, from `from` until before `from` + 36 hours,
// ascending and without repeats; `from` itself is always the first.
//
// On the ground these are the starts of the local days of `from` and the next two days at the place and
// their six prayer starts (Sunrise included); a day whose schedule cannot be computed adds nothing. With a
// flight they are also its departure and arrival, its estimated prayer starts and route samples, and the
// same ground instants at the arrival airport, under the plan's settings, from the arrival (or `from`, if
// later) on.
std::vector<Heliq::Date> dates(Heliq::Date from, const Place& place, const AppPreferences& preferences,
                               const std::optional<FlightEstimate>& flight = std::nullopt);

} // namespace PrayerCore::WidgetTimeline
