#pragma once

#include "PrayerCore/Records/Enumeration.hpp"

#include <string_view>
#include <vector>

namespace PrayerCore {

// How Fajr and Isha are bounded where twilight lasts all night. The raw values are the case names;
// the prayer engine maps them in order onto the astronomy library's rules.
enum class HighLatitudeRule { middleOfNight, seventhOfNight, twilightAngle };

std::string_view rawValue(HighLatitudeRule rule);
template <>
const std::vector<HighLatitudeRule>& allCases<HighLatitudeRule>();

} // namespace PrayerCore
