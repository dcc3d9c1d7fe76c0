#pragma once

#include "Heliq/Enumeration.hpp"

#include <array>

namespace Heliq {

// The six daily times in the order they fall. No raw value: it names a slot of PrayerTimes.
enum class Prayer { fajr, sunrise, dhuhr, asr, maghrib, isha };

template <>
constexpr auto allCases<Prayer>()
{
    return std::array{Prayer::fajr, Prayer::sunrise, Prayer::dhuhr, Prayer::asr, Prayer::maghrib, Prayer::isha};
}

} // namespace Heliq
