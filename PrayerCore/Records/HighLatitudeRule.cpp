#include "PrayerCore/Records/HighLatitudeRule.hpp"

namespace PrayerCore {

std::string_view rawValue(HighLatitudeRule value)
{
    // Each case's raw value is its own case name.
    switch (value) {
    case HighLatitudeRule::middleOfNight: return "middleOfNight";
    case HighLatitudeRule::seventhOfNight: return "seventhOfNight";
    case HighLatitudeRule::twilightAngle: return "twilightAngle";
    }
    // The empty text is reached only for a value outside the three cases.
    return {};
}

template <>
const std::vector<HighLatitudeRule>& allCases<HighLatitudeRule>()
{
    static const std::vector<HighLatitudeRule> cases { HighLatitudeRule::middleOfNight, HighLatitudeRule::seventhOfNight, HighLatitudeRule::twilightAngle, };
    return cases;
}

} // namespace PrayerCore
