#pragma once

#include "Heliq/CalculationMethod.hpp"
#include "Heliq/HighLatitudeRule.hpp"
#include "Heliq/Madhab.hpp"
#include "Heliq/PrayerAdjustments.hpp"
#include "Heliq/Rounding.hpp"
#include "Heliq/Shafaq.hpp"

#include <cstdint>
#include <optional>

namespace Heliq {

// Everything one prayer-time calculation needs besides the place and the day. Usually taken from
// params(method) and then changed field by field. Angles are degrees of depression (positive),
// intervals and offsets whole minutes. No field is range-checked.
struct CalculationParameters {
    CalculationMethod method = CalculationMethod::other;
    double fajrAngle = 0.0;
    // When present, Maghrib may move from sunset to the moment the sun is this far below the horizon.
    std::optional<double> maghribAngle;
    // Ignored while ishaInterval is above 0.
    double ishaAngle = 0.0;
    // Above 0: Isha is this many minutes after sunset instead of an angle.
    std::int64_t ishaInterval = 0;
    Madhab madhab = Madhab::shafi;
    // Absent: recommended(coordinates) decides.
    std::optional<HighLatitudeRule> highLatitudeRule;
    // Added first, then methodAdjustments.
    PrayerAdjustments adjustments;
    Rounding rounding = Rounding::nearest;
    Shafaq shafaq = Shafaq::general;
    PrayerAdjustments methodAdjustments;

    bool operator==(const CalculationParameters&) const = default;
};

} // namespace Heliq
