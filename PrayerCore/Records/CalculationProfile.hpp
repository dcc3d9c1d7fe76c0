#pragma once

#include "PrayerCore/Records/Enumeration.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace PrayerCore {

class AppLanguage;

// The user's choice of calculation method. The raw values are the case names.
enum class CalculationProfile {
    kemenag,
    muhammadiyah,
    muslimWorldLeague,
    ummAlQura,
    egyptian,
    karachi,
    singapore,
    northAmerica,
    custom,
};

std::string_view rawValue(CalculationProfile profile);
template <>
const std::vector<CalculationProfile>& allCases<CalculationProfile>();

// True for the two Indonesian profiles, kemenag and muhammadiyah.
bool isIndonesian(CalculationProfile profile);

// The profile's display name in the given language.
std::string title(CalculationProfile profile, const AppLanguage& language);

} // namespace PrayerCore
