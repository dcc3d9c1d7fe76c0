#pragma once

#include "PrayerCore/Records/Enumeration.hpp"

#include <string_view>
#include <vector>

namespace PrayerCore {

// Where a flight stands at an instant. The raw values are the case names.
enum class FlightPhase { beforeDeparture, airborne, arrived };

std::string_view rawValue(FlightPhase phase);
template <>
const std::vector<FlightPhase>& allCases<FlightPhase>();

} // namespace PrayerCore
