#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Flight/FlightEstimate.hpp"
#include "PrayerCore/Flight/FlightPlan.hpp"
#include "PrayerCore/Records/Place.hpp"
#include "platform/calendar/Calendar.hpp"

#include <string_view>

// Estimates which prayers begin while an aircraft flies a plan, assuming it follows the great circle
// between the two airports at a constant rate from the planned departure to the planned arrival.
// Stateless; every function may run on any thread.
namespace PrayerCore::FlightPrayerEngine {

// A closed range of instants, both ends included.
struct DateRange {
    Heliq::Date lowerBound;
    Heliq::Date upperBound;

    bool contains(Heliq::Date instant) const { return lowerBound <= instant && instant <= upperBound; }
};

// The instants a plan may use: 1900-01-01 00:00:00 UTC to 2100-12-31 23:59:59 UTC, both included.
const DateRange& supportedDates();

// The prayer starts during the flight, ascending by time (ties in the text order of the prayers' raw
// values), and the route sampled at 61 evenly spaced instants.
// Throws FlightError::invalidPlan for an invalid airport, an instant that is not finite or lies outside
// supportedDates(), or a duration outside 900 ... 86400 seconds; PrayerError::invalidInput for Fajr or
// Isha angles the preferences do not accept; FlightError::ambiguousRoute for nearly antipodal airports.
FlightEstimate estimate(const FlightPlan& plan);

// The aircraft's estimated position at `at` as a place named after the route, in the zone "UTC", with a
// fresh random identifier: the departure airport before departure, the arrival airport after arrival.
// Throws FlightError::invalidPlan or FlightError::ambiguousRoute.
Place position(Heliq::Date at, const FlightPlan& plan);

// The instant at which the clocks of the zone show `local` ("yyyy-MM-dd'T'HH:mm"); where that wall time
// occurs twice, `repeatedTime` picks the earlier or the later instant. Throws FlightError::invalidLocalTime
// for an unknown zone, a malformed text, a date that does not exist or a wall time the zone skips.
Heliq::Date date(std::string_view local, std::string_view timeZoneID, platform::RepeatedTimePolicy repeatedTime);

} // namespace PrayerCore::FlightPrayerEngine
