/*
 * Names the three flight clocks and renders an instant in the chosen one: format picks a zone from
 * the plan's airports, builds a pattern from the preferences and hands both to the platform
 * formatter.
 */
#include "PrayerCore/Flight/FlightClock.hpp"

#include "platform/calendar/DateFormatter.hpp"
#include "platform/calendar/TimeZone.hpp"

namespace PrayerCore {

namespace {

// An empty or unknown zone name falls back to GMT, so the time shows at offset 0 instead of
// failing.
platform::TimeZone zoneOf(const FlightAirport& airport)
{
    if (auto zone = platform::TimeZone::named(airport.timeZoneID)) {
        return *zone;
    }
    return platform::TimeZone::gmt();
}

} // namespace

std::string_view rawValue(FlightClock clock)
{
    switch (clock) {
    case FlightClock::utc: return "UTC";
    case FlightClock::departure: return "Departure time";
    case FlightClock::arrival: return "Arrival time";
    }
    return {};
}

template <>
const std::vector<FlightClock>& allCases<FlightClock>()
{
    static const std::vector<FlightClock> cases {FlightClock::utc, FlightClock::departure, FlightClock::arrival};
    return cases;
}

std::string format(FlightClock clock, Heliq::Date instant, const FlightPlan& plan, const AppPreferences& preferences,
                   bool includeDate)
{
    platform::TimeZone zone = platform::TimeZone::gmt();
    switch (clock) {
    case FlightClock::utc: break;
    case FlightClock::departure: zone = zoneOf(plan.departureAirport); break;
    case FlightClock::arrival: zone = zoneOf(plan.arrivalAirport); break;
    }
    // With includeDate and a 12-hour preference the pattern becomes "d MMM · h:mm a zzz"; without
    // the date and with 24 hours it is "HH:mm zzz".
    std::string pattern = includeDate ? "d MMM · " : "";
    pattern += preferences.use24Hour ? "HH:mm" : "h:mm a";
    pattern += " zzz";
    const auto formatter = platform::DateFormatter::make(pattern, preferences.language.locale(), zone);
    // A formatter that cannot be built yields an empty string, not an error.
    if (!formatter) {
        return {};
    }
    // Only an instant that is not finite or lies beyond any calendar has no text.
    return formatter->format(instant).value_or(std::string());
}

} // namespace PrayerCore
