/*
 * Checks the text helpers of PrayerFormat against translation tables that the suite writes to a
 * temporary folder and loads once, shared by all its tests. SetUpTestSuite writes English and
 * Indonesian strings and plural files, then loads them into the static table; TearDownTestSuite
 * frees the table and deletes the folder. The tests cover countdown rounding and clamping, clock
 * times in a place's zone, day patterns, and Hijri month and date texts. They also cover
 * fallbacks: to English when a language lacks an entry, to the key itself when no table has it,
 * and to GMT for an unknown zone. The final suite uses the shipped translations instead.
 */
#include "PrayerCore/Engine/PrayerFormat.hpp"

#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "platform/calendar/DateFormatter.hpp"
#include "tests/PrayerCore/LocalTime.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <unistd.h>

using namespace PrayerCore;
using Heliq::Date;
namespace fs = std::filesystem;

using core_test::makePlace;
using core_test::local;

namespace {

// Jakarta is seven hours ahead of GMT and Makkah three. The clock tests below depend on that
// difference.
const Place jakarta = makePlace("Jakarta", -6.2088, 106.8456, "Asia/Jakarta");
const Place makkah = makePlace("Makkah", 21.4225, 39.8262, "Asia/Riyadh");

// Builds one plural entry for the stringsdict file with a count argument. An empty `one` leaves
// that form out, so every count takes the `other` text.
std::string pluralEntry(const std::string& key, const std::string& one, const std::string& other)
{
    std::string forms;
    if (!one.empty()) {
        forms += "<key>one</key><string>" + one + "</string>";
    }
    forms += "<key>other</key><string>" + other + "</string>";
    return "<key>" + key + "</key><dict><key>NSStringLocalizedFormatKey</key><string>%#@count@</string>"
           "<key>count</key><dict><key>NSStringFormatSpecTypeKey</key><string>NSStringPluralRuleType</string>"
           "<key>NSStringFormatValueTypeKey</key><string>ld</string>" + forms + "</dict></dict>";
}

// English and Indonesian tables of our own, so that the texts checked here do not depend on the
// shipped translations.
class PrayerFormatTest : public testing::Test {
protected:
    // The files must be written before the bundle is opened, because the table is loaded from them
    // once and reused by every test in the suite.
    static void SetUpTestSuite()
    {
        // The process id in the folder name keeps test processes that run at the same time from
        // writing into each other's files.
        folder = fs::temp_directory_path() / ("orvessa-format-test-" + std::to_string(::getpid()));
        write("en", R"("language.locale" = "en_US";
"date.full" = "EEEE, d MMMM yyyy";
"hijri.month.8" = "Shaban";
"hijri.month.9" = "Ramadan";
"hijri.month.10" = "Shawwal";
"in {hours} {minutes}" = "in {hours} {minutes}";
"{month} {year} AH" = "{month} {year} AH";
"{day} {monthYear}" = "{day} {monthYear}";
)",
              pluralEntry("duration.hours", "%ld hour", "%ld hours")
                  + pluralEntry("duration.minutes", "%ld minute", "%ld minutes"));
        // The Indonesian table gives only `other` plural forms and moves the words after the
        // numbers. It leaves out most Hijri month names, so the English fallback can be seen.
        write("id", R"("language.locale" = "id_ID";
"date.full" = "EEEE, d MMMM yyyy";
"hijri.month.9" = "Ramadhan";
"in {hours} {minutes}" = "{hours} {minutes} lagi";
"{month} {year} AH" = "{month} {year} H";
)",
              pluralEntry("duration.hours", "", "%ld jam") + pluralEntry("duration.minutes", "", "%ld menit"));
        // The table is loaded once for the whole suite and held through the static pointer until
        // TearDownTestSuite deletes it.
        table = new TranslationTable(loadTranslations(Bundle::open(folder).value()));
    }

    static void TearDownTestSuite()
    {
        delete table;
        table = nullptr;
        fs::remove_all(folder);
    }

    // Writes a language folder `Translations/<code>.lproj` holding a strings file and a plist that
    // wraps the given plural entries.
    static void write(const std::string& code, const std::string& strings, const std::string& plurals)
    {
        const fs::path language = folder / "Translations" / (code + ".lproj");
        fs::create_directories(language);
        std::ofstream(language / "Localizable.strings") << strings;
        std::ofstream(language / "Localizable.stringsdict")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << plurals
            << "</dict></plist>\n";
    }

    // Sets only the language and clock style; every other preference keeps its default.
    static AppPreferences preferences(const AppLanguage& language, bool use24Hour = true)
    {
        AppPreferences result;
        result.language = language;
        result.use24Hour = use24Hour;
        return result;
    }

    static inline fs::path folder;
    static inline TranslationTable* table = nullptr;
    // A default-constructed table with no entries, used to see what the formatter does when
    // nothing can be looked up.
    const TranslationTable empty;
};

} // namespace

// ---- Countdown ----

TEST_F(PrayerFormatTest, CountdownRoundsMinutesUpAndNeverGoesNegative)
{
    const Date now = local(jakarta, 2025, 3, 20, 10);
    const AppLanguage english = AppLanguage::english();
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "in 0 hours 0 minutes"},
        {0.5, "in 0 hours 1 minute"},
        {1, "in 0 hours 1 minute"},
        {60, "in 0 hours 1 minute"},
        {61, "in 0 hours 2 minutes"},
        {3600, "in 1 hour 0 minutes"},
        {3600 * 3 + 25 * 60, "in 3 hours 25 minutes"},
        {-60, "in 0 hours 0 minutes"},
        {1499 * 60 + 30, "in 25 hours 0 minutes"},
        {26 * 3600 + 60, "in 26 hours 1 minute"},  // no days
    };
    // The minute count is rounded up and never drops below zero. For example, 1499 × 60 + 30 =
    // 89970 seconds becomes 1500 minutes, which is 25 hours 0 minutes.
    for (const auto& row : cases) {
        EXPECT_EQ(PrayerFormat::countdown(now + row.seconds, now, english, *table), row.text) << row.seconds;
    }
}

TEST_F(PrayerFormatTest, CountdownTakesWordOrderAndFormsFromTheLanguage)
{
    const Date now = local(jakarta, 2025, 3, 20, 10);
    const Date target = now + 3 * 3600 + 25 * 60;
    // The Indonesian key puts the numbers first, and with only an `other` form, 25 minutes reads
    // `25 menit`.
    EXPECT_EQ(PrayerFormat::countdown(target, now, AppLanguage::indonesian(), *table), "3 jam 25 menit lagi");
    // A language without tables of its own reads English.
    EXPECT_EQ(PrayerFormat::countdown(target, now, AppLanguage("fr"), *table), "in 3 hours 25 minutes");
    // No tables at all: the bare numbers in the key's own order.
    EXPECT_EQ(PrayerFormat::countdown(target, now, AppLanguage::english(), empty), "in 3 25");
}

TEST_F(PrayerFormatTest, CountdownSurvivesAbsurdInstants)
{
    const AppLanguage english = AppLanguage::english();
    const double huge = std::numeric_limits<double>::max();
    // A NaN target cannot give a duration, so it reads as zero.
    EXPECT_EQ(PrayerFormat::countdown(Date::sinceReferenceDate(std::nan("")), Date(), english, *table),
              "in 0 hours 0 minutes");
    EXPECT_EQ(PrayerFormat::countdown(Date::sinceReferenceDate(-huge), Date::sinceReferenceDate(huge), english, *table),
              "in 0 hours 0 minutes");
    const std::string far = PrayerFormat::countdown(Date::sinceReferenceDate(huge), Date::sinceReferenceDate(-huge), english, *table);
    // The minute count stops at the 64-bit maximum: 9223372036854775807 / 60 gives
    // 153722867280912930 hours with 7 minutes left over.
    EXPECT_EQ(far, "in 153722867280912930 hours 7 minutes");  // (2^63 - 1) minutes
}

// ---- Clock times and days ----

TEST_F(PrayerFormatTest, TimeInThePlaceZoneIn24And12HourClocks)
{
    const Date instant = local(jakarta, 2025, 3, 20, 13, 5, 40);
    // The seconds of 13:05:40 are dropped, not rounded, so the time shows as 13:05.
    EXPECT_EQ(PrayerFormat::time(instant, jakarta, preferences(AppLanguage::english()), *table), "13:05");
    EXPECT_EQ(PrayerFormat::time(instant, jakarta, preferences(AppLanguage::english(), false), *table), "1:05 PM");
    EXPECT_EQ(PrayerFormat::time(instant, jakarta, preferences(AppLanguage::indonesian()), *table), "13:05");
    // Makkah is four hours behind Jakarta.
    EXPECT_EQ(PrayerFormat::time(instant, makkah, preferences(AppLanguage::english()), *table), "09:05");
    EXPECT_EQ(PrayerFormat::time(instant, makkah, preferences(AppLanguage::english(), false), *table), "9:05 AM");
    // An unknown zone shows GMT.
    const Place mars = makePlace("Mars", 10, 10, "Mars/Olympus");
    // 13:05 in Jakarta, minus seven hours, gives 06:05 GMT.
    EXPECT_EQ(PrayerFormat::time(instant, mars, preferences(AppLanguage::english()), *table), "06:05");
}

TEST_F(PrayerFormatTest, DayUsesTheGivenPatternOrTheLanguagesFullDate)
{
    // 23:30 on Saturday in Jakarta, 16:30 GMT.
    const Date instant = local(jakarta, 2025, 3, 1, 23, 30);
    EXPECT_EQ(PrayerFormat::day(instant, jakarta, AppLanguage::english(), std::nullopt, *table), "Saturday, 1 March 2025");
    // Day and month names follow the `language.locale` entry of the table, here id_ID.
    EXPECT_EQ(PrayerFormat::day(instant, jakarta, AppLanguage::indonesian(), std::nullopt, *table), "Sabtu, 1 Maret 2025");
    EXPECT_EQ(PrayerFormat::day(instant, jakarta, AppLanguage::english(), "d MMM", *table), "1 Mar");
    EXPECT_EQ(PrayerFormat::day(instant, jakarta, AppLanguage::english(), "MMMM yyyy", *table), "March 2025");
    // A place whose zone the system does not know reads GMT.
    EXPECT_EQ(PrayerFormat::day(instant, makePlace("Mars", 0, 0, "Mars/Olympus"), AppLanguage::english(), "d MMM HH:mm", *table),
              "1 Mar 16:30");

    // Without any entry for "date.full", the key itself is the pattern.
    const auto asPattern = platform::DateFormatter::make("date.full", "en_US", jakarta.timeZone());
    // The expected text is made the same way the formatter would make it from the raw key. It
    // falls back to an empty string when no formatter can be made for that pattern.
    const std::string expected = asPattern ? asPattern->format(instant).value_or("") : "";
    EXPECT_EQ(PrayerFormat::day(instant, jakarta, AppLanguage::english(), std::nullopt, empty), expected);
}

// ---- Hijri texts ----

TEST_F(PrayerFormatTest, HijriMonthNameHasAnEmDashOutsideTheYear)
{
    // Each of these values lies outside 1 to 12, including the smallest 64-bit integer.
    for (std::int64_t month : {std::int64_t(0), std::int64_t(13), std::int64_t(-1), std::numeric_limits<std::int64_t>::min()}) {
        EXPECT_EQ(PrayerFormat::hijriMonthName(month, AppLanguage::english(), *table), "\u2014") << month;
    }
    EXPECT_EQ(PrayerFormat::hijriMonthName(9, AppLanguage::english(), *table), "Ramadan");
    EXPECT_EQ(PrayerFormat::hijriMonthName(9, AppLanguage::indonesian(), *table), "Ramadhan");
    EXPECT_EQ(PrayerFormat::hijriMonthName(10, AppLanguage::indonesian(), *table), "Shawwal");  // English fallback
    // Neither table has month 12, so the lookup key itself comes back.
    EXPECT_EQ(PrayerFormat::hijriMonthName(12, AppLanguage::english(), *table), "hijri.month.12");
}

TEST_F(PrayerFormatTest, HijriDateOfTheFirstOfRamadan)
{
    // Just after local midnight on 1 March 2025, 1 Ramadan 1446 in the Umm al-Qura calendar.
    const Date instant = local(makkah, 2025, 3, 1, 0, 0, 1);
    EXPECT_EQ(PrayerFormat::hijriDate(instant, makkah, preferences(AppLanguage::english()), *table), "1 Ramadan 1446 AH");
    EXPECT_EQ(PrayerFormat::hijriMonth(instant, makkah, preferences(AppLanguage::english()), *table), "Ramadan 1446 AH");
    EXPECT_EQ(PrayerFormat::hijriDate(instant, makkah, preferences(AppLanguage::indonesian()), *table), "1 Ramadhan 1446 H");
    // One second earlier is still Shaban: the instant is read as given, in the place's zone.
    EXPECT_EQ(PrayerFormat::hijriMonth(instant - 2, makkah, preferences(AppLanguage::english()), *table),
              "Shaban 1446 AH");
}

TEST_F(PrayerFormatTest, HijriDateOfAnInstantNoCalendarCanPlace)
{
    const Date nan = Date::sinceReferenceDate(std::nan(""));
    // Each of the day, month and year parts that cannot be found becomes an em dash; only the
    // suffix still comes from the table.
    EXPECT_EQ(PrayerFormat::hijriDate(nan, makkah, preferences(AppLanguage::english()), *table), "\u2014 \u2014 \u2014 AH");
    // The clock time of an instant that cannot be placed is empty rather than a dash.
    EXPECT_EQ(PrayerFormat::time(nan, makkah, preferences(AppLanguage::english()), *table), "");
}

// ---- The shown Hijri date as text (shipped translations) ----

TEST(HijriDescription, FormatsTheShiftedInstant)
{
    // These calls take no table argument, so the shipped translations are used. A Hijri adjustment
    // of one day moves the shown date forward by one.
    AppPreferences preferences;
    preferences.hijriAdjustment = 1;
    const DailySchedule schedule = PrayerEngine::schedule(local(makkah, 2025, 2, 28), makkah, preferences);
    // Evening of 28 February (29 Shaban): from Maghrib on the next day, plus the user's day.
    EXPECT_EQ(PrayerEngine::hijriDescription(schedule[Prayer::maghrib], schedule, preferences),
              PrayerFormat::hijriDate(local(makkah, 2025, 3, 2, 12), makkah, preferences));
    // One second before Maghrib, the evening has not started, so the date is the following day's
    // noon instant, 1 March: the daytime date plus the one-day adjustment.
    EXPECT_EQ(PrayerEngine::hijriDescription(schedule[Prayer::maghrib] - 1, schedule, preferences),
              PrayerFormat::hijriDate(local(makkah, 2025, 3, 1, 12), makkah, preferences));
}
