/*
 * Turns instants into the text the app shows: countdowns in hours and minutes, clock times in 12-
 * or 24-hour form, full dates, and Hijri month and date readings. Each function takes a
 * TranslationTable, and its overload without one passes sharedTranslations(). Clock and day text
 * go through formatted, which builds a platform DateFormatter in the place's zone and gives an
 * empty string when building or formatting fails. Hijri text reads components from the
 * preferences' Hijri calendar and shows a dash for any part it cannot place.
 */
#include "PrayerCore/Engine/PrayerFormat.hpp"

#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "platform/calendar/DateFormatter.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

namespace PrayerCore::PrayerFormat {

namespace {

// Whole minutes from `from` until `until`, rounded up; 0 once the target has passed. Differences too
// large for a 64-bit count (only reachable with absurd instants) saturate instead of overflowing.
std::int64_t minutesUntil(Heliq::Date until, Heliq::Date from)
{
    // A partial minute counts as a whole one: 61 seconds left gives 2, and 30 seconds past gives
    // ceil(-0.5), which is -0 and so returns 0.
    const double minutes = std::ceil((until - from) / 60.0);
    // The negated test also sends a NaN difference to 0.
    if (!(minutes > 0.0)) {
        return 0;
    }
    // Checking against a double below 2^63 keeps the cast below within the range of int64_t.
    constexpr double limit = 9.2e18;  // just below 2^63
    if (minutes >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(minutes);
}

std::string formatted(Heliq::Date date, std::string_view pattern, const std::string& locale, const Place& place)
{
    // Place::timeZone already stands GMT in for an identifier the system does not know.
    const std::optional<platform::DateFormatter> formatter = platform::DateFormatter::make(pattern, locale, place.timeZone());
    if (!formatter) {
        return {};
    }
    return formatter->format(date).value_or(std::string());
}

} // namespace

std::string countdown(Heliq::Date until, Heliq::Date from, const AppLanguage& language, const TranslationTable& table)
{
    const std::int64_t total = minutesUntil(until, from);
    // Hours are not capped at a day. For example, a total of 1500 minutes gives 25 hours, and 135
    // gives 2 hours and 15 minutes.
    const std::string hours = language.plural("duration.hours", total / 60, {}, table);
    const std::string minutes = language.plural("duration.minutes", total % 60, {}, table);
    return language.text("in {hours} {minutes}", {{"hours", hours}, {"minutes", minutes}}, table);
}

std::string countdown(Heliq::Date until, Heliq::Date from, const AppLanguage& language)
{
    return countdown(until, from, language, sharedTranslations());
}

std::string time(Heliq::Date date, const Place& place, const AppPreferences& preferences, const TranslationTable& table)
{
    // The pattern is fixed, while the locale comes from the language through the table, so the
    // digits and the am/pm text follow the language.
    return formatted(date, preferences.use24Hour ? "HH:mm" : "h:mm a", preferences.language.locale(table), place);
}

std::string time(Heliq::Date date, const Place& place, const AppPreferences& preferences)
{
    return time(date, place, preferences, sharedTranslations());
}

std::string day(Heliq::Date date, const Place& place, const AppLanguage& language,
                std::optional<std::string_view> format, const TranslationTable& table)
{
    // A given format takes the place of the translated "date.full" pattern.
    const std::string pattern = format ? std::string(*format) : language.text("date.full", {}, table);
    return formatted(date, pattern, language.locale(table), place);
}

std::string day(Heliq::Date date, const Place& place, const AppLanguage& language, std::optional<std::string_view> format)
{
    return day(date, place, language, format, sharedTranslations());
}

std::string hijriMonthName(std::int64_t month, const AppLanguage& language, const TranslationTable& table)
{
    // Months outside 1 to 12 read as a dash, including the 0 that hijriMonth passes for an unknown
    // month.
    if (month < 1 || month > 12) {
        return "\u2014";
    }
    return language.text("hijri.month." + std::to_string(month), {}, table);
}

std::string hijriMonthName(std::int64_t month, const AppLanguage& language)
{
    return hijriMonthName(month, language, sharedTranslations());
}

std::string hijriMonth(Heliq::Date date, const Place& place, const AppPreferences& preferences,
                       const TranslationTable& table)
{
    const AppLanguage& language = preferences.language;
    const std::optional<Heliq::DateComponents> hijri = PrayerEngine::hijriCalendar(place, preferences).components(date);
    // An instant no calendar can place reads as an unknown month rather than as a made-up date.
    const std::string month = hijriMonthName(hijri ? hijri->month.value_or(0) : 0, language, table);
    // A missing year shows as a dash, while the "AH" suffix from the template stays.
    const std::string year = hijri && hijri->year ? language.number(*hijri->year, table) : "\u2014";
    return language.text("{month} {year} AH", {{"month", month}, {"year", year}}, table);
}

std::string hijriMonth(Heliq::Date date, const Place& place, const AppPreferences& preferences)
{
    return hijriMonth(date, place, preferences, sharedTranslations());
}

std::string hijriDate(Heliq::Date date, const Place& place, const AppPreferences& preferences,
                      const TranslationTable& table)
{
    const AppLanguage& language = preferences.language;
    const std::optional<Heliq::DateComponents> hijri = PrayerEngine::hijriCalendar(place, preferences).components(date);
    // A missing day shows as a dash. The month and year are read again through hijriMonth from the
    // same instant, so each part falls back on its own.
    const std::string day = hijri && hijri->day ? language.number(*hijri->day, table) : "\u2014";
    const std::string monthYear = hijriMonth(date, place, preferences, table);
    return language.text("{day} {monthYear}", {{"day", day}, {"monthYear", monthYear}}, table);
}

std::string hijriDate(Heliq::Date date, const Place& place, const AppPreferences& preferences)
{
    return hijriDate(date, place, preferences, sharedTranslations());
}

} // namespace PrayerCore::PrayerFormat
