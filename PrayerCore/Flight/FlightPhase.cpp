/*
 * Gives each flight phase its raw value, the case name, and lists the cases in the order a flight
 * passes through them.
 */
#include "PrayerCore/Flight/FlightPhase.hpp"

namespace PrayerCore {

std::string_view rawValue(FlightPhase phase)
{
    switch (phase) {
    case FlightPhase::beforeDeparture: return "beforeDeparture";
    case FlightPhase::airborne: return "airborne";
    case FlightPhase::arrived: return "arrived";
    }
    // A value outside the three cases yields an empty view.
    return {};
}

template <>
const std::vector<FlightPhase>& allCases<FlightPhase>()
{
    static const std::vector<FlightPhase> cases {
        FlightPhase::beforeDeparture, FlightPhase::airborne, FlightPhase::arrived,
    };
    return cases;
}

} // namespace PrayerCore
