#pragma once

#include "Heliq/Coordinates.hpp"
#include "Heliq/Enumeration.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace Heliq {

// How Fajr and Isha are bounded by a portion of the night where twilight lasts long or all night.
enum class HighLatitudeRule { middleOfTheNight, seventhOfTheNight, twilightAngle };

constexpr std::string_view rawValue(HighLatitudeRule value)
{
    switch (value) {
    case HighLatitudeRule::middleOfTheNight: return "middleOfTheNight";
    case HighLatitudeRule::seventhOfTheNight: return "seventhOfTheNight";
    case HighLatitudeRule::twilightAngle: return "twilightAngle";
    }
    return {};
}

template <>
constexpr auto allCases<HighLatitudeRule>()
{
    return std::array{HighLatitudeRule::middleOfTheNight, HighLatitudeRule::seventhOfTheNight, HighLatitudeRule::twilightAngle};
}

template <>
inline std::optional<HighLatitudeRule> fromRawValue<HighLatitudeRule>(std::string_view text)
{
    return detail::caseWithRawValue<HighLatitudeRule>(text);
}

// The rule to use when none is chosen: seventhOfTheNight north of 48 degrees (signed, so never in
// the south), middleOfTheNight elsewhere.
constexpr HighLatitudeRule recommended(const Coordinates& coordinates)
{
    return coordinates.latitude > 48.0 ? HighLatitudeRule::seventhOfTheNight : HighLatitudeRule::middleOfTheNight;
}

} // namespace Heliq
