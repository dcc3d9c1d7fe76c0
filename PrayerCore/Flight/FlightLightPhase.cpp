/*
 * Gives each light phase its raw value, the case name, and lists the cases in declaration order
 * from day to night.
 */
#include "PrayerCore/Flight/FlightLightPhase.hpp"

namespace PrayerCore {

std::string_view rawValue(FlightLightPhase phase)
{
    switch (phase) {
    case FlightLightPhase::day: return "day";
    case FlightLightPhase::twilight: return "twilight";
    case FlightLightPhase::night: return "night";
    }
    // Reached only for a value outside the three cases; it yields an empty view.
    return {};
}

template <>
const std::vector<FlightLightPhase>& allCases<FlightLightPhase>()
{
    static const std::vector<FlightLightPhase> cases {
        FlightLightPhase::day, FlightLightPhase::twilight, FlightLightPhase::night,
    };
    return cases;
}

} // namespace PrayerCore
