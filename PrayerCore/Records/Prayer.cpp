/*
 * Maps each Prayer to its stored raw text and its translated title, and lists the cases in day
 * order: all six, or the five without sunrise.
 */
#include "PrayerCore/Records/Prayer.hpp"

#include "PrayerCore/Localization/AppLanguage.hpp"

namespace PrayerCore {

std::string_view rawValue(Prayer prayer)
{
    switch (prayer) {
    case Prayer::fajr: return "fajr";
    case Prayer::sunrise: return "sunrise";
    case Prayer::dhuhr: return "dhuhr";
    case Prayer::asr: return "asr";
    case Prayer::maghrib: return "maghrib";
    case Prayer::isha: return "isha";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; the
    // result is then an empty text.
    return {};
}

template <>
const std::vector<Prayer>& allCases<Prayer>()
{
    // Built on the first call and kept for the process; this order is the day order callers
    // iterate in.
    static const std::vector<Prayer> cases {
        Prayer::fajr, Prayer::sunrise, Prayer::dhuhr, Prayer::asr, Prayer::maghrib, Prayer::isha,
    };
    return cases;
}

const std::vector<Prayer>& obligatoryPrayers()
{
    static const std::vector<Prayer> prayers {
        Prayer::fajr, Prayer::dhuhr, Prayer::asr, Prayer::maghrib, Prayer::isha,
    };
    return prayers;
}

std::string title(Prayer prayer, const AppLanguage& language)
{
    switch (prayer) {
    case Prayer::fajr: return language.text("Fajr");
    case Prayer::sunrise: return language.text("Sunrise");
    case Prayer::dhuhr: return language.text("Dhuhr");
    case Prayer::asr: return language.text("Asr");
    case Prayer::maghrib: return language.text("Maghrib");
    case Prayer::isha: return language.text("Isha");
    }
    return {};
}

} // namespace PrayerCore
