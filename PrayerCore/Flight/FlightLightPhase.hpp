#pragma once

#include "PrayerCore/Records/Enumeration.hpp"

#include <string_view>
#include <vector>

namespace PrayerCore {

// Daylight at a point of a route, classed by the sun's altitude. The raw values are the case names.
enum class FlightLightPhase { day, twilight, night };

std::string_view rawValue(FlightLightPhase phase);
template <>
const std::vector<FlightLightPhase>& allCases<FlightLightPhase>();

} // namespace PrayerCore
