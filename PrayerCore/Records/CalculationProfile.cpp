/*
 * Gives each calculation profile its stored raw name, its position in the case list, whether it is
 * one of the two Indonesian profiles, and a display title. Each title is an English string passed
 * to the chosen language's text lookup.
 */
#include "PrayerCore/Records/CalculationProfile.hpp"

#include "PrayerCore/Localization/AppLanguage.hpp"

namespace PrayerCore {

std::string_view rawValue(CalculationProfile profile)
{
    switch (profile) {
    case CalculationProfile::kemenag: return "kemenag";
    case CalculationProfile::muhammadiyah: return "muhammadiyah";
    case CalculationProfile::muslimWorldLeague: return "muslimWorldLeague";
    case CalculationProfile::ummAlQura: return "ummAlQura";
    case CalculationProfile::egyptian: return "egyptian";
    case CalculationProfile::karachi: return "karachi";
    case CalculationProfile::singapore: return "singapore";
    case CalculationProfile::northAmerica: return "northAmerica";
    case CalculationProfile::custom: return "custom";
    }
    // Reached only for a value outside the declared cases, such as one cast from an integer. No
    // case has an empty raw value, so fromRawValue never turns this text back into a case.
    return {};
}

template <>
const std::vector<CalculationProfile>& allCases<CalculationProfile>()
{
    // This order is what allCases returns and what fromRawValue walks. The raw values are
    // distinct, so reordering would change only listing order, not which case a name finds.
    static const std::vector<CalculationProfile> cases {
        CalculationProfile::kemenag,   CalculationProfile::muhammadiyah, CalculationProfile::muslimWorldLeague,
        CalculationProfile::ummAlQura, CalculationProfile::egyptian,     CalculationProfile::karachi,
        CalculationProfile::singapore, CalculationProfile::northAmerica, CalculationProfile::custom,
    };
    return cases;
}

bool isIndonesian(CalculationProfile profile)
{
    return profile == CalculationProfile::kemenag || profile == CalculationProfile::muhammadiyah;
}

std::string title(CalculationProfile profile, const AppLanguage& language)
{
    // The separator in the two Indonesian names is U+00B7 MIDDLE DOT between spaces.
    switch (profile) {
    case CalculationProfile::kemenag: return language.text("Indonesia \u00B7 Kemenag (calculated)");
    case CalculationProfile::muhammadiyah: return language.text("Indonesia \u00B7 Muhammadiyah (calculated)");
    case CalculationProfile::muslimWorldLeague: return language.text("Muslim World League");
    case CalculationProfile::ummAlQura: return language.text("Umm al-Qura");
    case CalculationProfile::egyptian: return language.text("Egyptian General Authority");
    case CalculationProfile::karachi: return language.text("University of Islamic Sciences, Karachi");
    case CalculationProfile::singapore: return language.text("Singapore");
    case CalculationProfile::northAmerica: return language.text("North America (ISNA)");
    case CalculationProfile::custom: return language.text("Custom angles");
    }
    // As with rawValue, this is reached only for a value outside the declared cases, and it gives
    // an empty title.
    return {};
}

} // namespace PrayerCore
