/*
 * Checks the contract the record enumerations share: allCases lists values in declaration order,
 * rawValue gives each one a fixed text, and fromRawValue maps that text back exactly, with no
 * trimming or case folding. The two helpers run these checks the same way for every type through
 * the three free functions. Further tests fix which prayers are obligatory, which profiles count
 * as Indonesian, which platform calendar each Hijri method names, and the translated titles with
 * their English fallback.
 */
#include "PrayerCore/Records/AsrConvention.hpp"
#include "PrayerCore/Records/CalculationProfile.hpp"
#include "PrayerCore/Records/HighLatitudeRule.hpp"
#include "PrayerCore/Records/HijriMethod.hpp"
#include "PrayerCore/Localization/AppLanguage.hpp"
#include "PrayerCore/Records/Prayer.hpp"
#include "PrayerCore/Records/TimetableCalendar.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PrayerCore;

namespace {

// Collects the raw texts in allCases order, so one comparison fixes both the texts and their
// order.
template <typename T>
std::vector<std::string> rawValues()
{
    std::vector<std::string> result;
    for (T value : allCases<T>()) {
        result.emplace_back(rawValue(value));
    }
    return result;
}

// Each value must come back from its own raw text, so rawValue and fromRawValue agree for every
// case.
template <typename T>
void expectRoundTrip()
{
    for (T value : allCases<T>()) {
        EXPECT_EQ(fromRawValue<T>(rawValue(value)), value) << rawValue(value);
    }
}

} // namespace

TEST(Enumerations, CasesAndRawValuesInDeclarationOrder)
{
    EXPECT_EQ(rawValues<Prayer>(), (std::vector<std::string> { "fajr", "sunrise", "dhuhr", "asr", "maghrib", "isha" }));
    EXPECT_EQ(rawValues<CalculationProfile>(),
              (std::vector<std::string> { "kemenag", "muhammadiyah", "muslimWorldLeague", "ummAlQura", "egyptian",
                                          "karachi", "singapore", "northAmerica", "custom" }));
    EXPECT_EQ(rawValues<AsrConvention>(), (std::vector<std::string> { "standard", "hanafi" }));
    EXPECT_EQ(rawValues<HighLatitudeRule>(),
              (std::vector<std::string> { "middleOfNight", "seventhOfNight", "twilightAngle" }));
    EXPECT_EQ(rawValues<HijriMethod>(), (std::vector<std::string> { "ummAlQura", "civil" }));
    EXPECT_EQ(rawValues<TimetableCalendar>(), (std::vector<std::string> { "gregorian", "hijri" }));

    expectRoundTrip<Prayer>();
    expectRoundTrip<CalculationProfile>();
    expectRoundTrip<AsrConvention>();
    expectRoundTrip<HighLatitudeRule>();
    expectRoundTrip<HijriMethod>();
    expectRoundTrip<TimetableCalendar>();
}

TEST(Enumerations, RawValuesCompareExactly)
{
    EXPECT_FALSE(fromRawValue<Prayer>("Fajr"));
    EXPECT_FALSE(fromRawValue<Prayer>("fajr "));
    EXPECT_FALSE(fromRawValue<Prayer>(""));
    EXPECT_FALSE(fromRawValue<Prayer>("imsak"));
    EXPECT_FALSE(fromRawValue<CalculationProfile>("Kemenag"));
    EXPECT_FALSE(fromRawValue<HighLatitudeRule>("middleOfTheNight"));
    // The view holds six characters, "civil" plus an embedded NUL, so matching must use the full
    // length and not stop at the NUL.
    EXPECT_FALSE(fromRawValue<HijriMethod>(std::string_view("civil\0", 6)));
}

TEST(Enumerations, ObligatoryPrayersAreAllButSunrise)
{
    EXPECT_EQ(obligatoryPrayers(),
              (std::vector<Prayer> { Prayer::fajr, Prayer::dhuhr, Prayer::asr, Prayer::maghrib, Prayer::isha }));
}

TEST(Enumerations, OnlyTheTwoIndonesianProfilesAreIndonesian)
{
    for (CalculationProfile profile : allCases<CalculationProfile>()) {
        // Only kemenag and muhammadiyah may report true; every other case, including custom, must
        // report false.
        const bool expected = profile == CalculationProfile::kemenag || profile == CalculationProfile::muhammadiyah;
        EXPECT_EQ(isIndonesian(profile), expected) << rawValue(profile);
    }
}

TEST(Enumerations, HijriMethodsNameTheirCalendars)
{
    EXPECT_EQ(calendarIdentifier(HijriMethod::ummAlQura), platform::CalendarKind::islamicUmmAlQura);
    EXPECT_EQ(calendarIdentifier(HijriMethod::civil), platform::CalendarKind::islamicCivil);
}

// Titles come from the shipped translation tables.
TEST(Enumerations, TitlesAreTranslated)
{
    const AppLanguage english = AppLanguage::english();
    const AppLanguage indonesian = AppLanguage::indonesian();
    EXPECT_EQ(title(Prayer::fajr, english), "Fajr");
    EXPECT_EQ(title(Prayer::fajr, indonesian), "Subuh");
    EXPECT_EQ(title(Prayer::maghrib, indonesian), "Magrib");
    EXPECT_EQ(title(CalculationProfile::kemenag, english), "Indonesia \u00B7 Kemenag (calculated)");
    EXPECT_EQ(title(CalculationProfile::singapore, indonesian), "Singapura");
    // A language without a translation shows English.
    EXPECT_EQ(title(Prayer::isha, AppLanguage("fr")), "Isha");
}
