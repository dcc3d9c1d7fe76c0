#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Records/AppPreferences.hpp"
#include "PrayerCore/Localization/AppLanguage.hpp"
#include "PrayerCore/Records/Place.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The short texts every screen, widget, reminder and export shows: countdowns, clock times, day lines
// and Hijri dates. Word order and plural forms come from the translation tables. Each function reads
// the process's shared translations; the overloads taking a table are for tests with tables of their own.
// Stateless; a new formatter is made for every call, so any thread may call them.
namespace PrayerCore::PrayerFormat {

// "in {hours} {minutes}" for the time from `from` until `until`: the minutes rounded up, 0 for a target
// that has passed, and never split into days (26 hours stay 26 hours).
std::string countdown(Heliq::Date until, Heliq::Date from, const AppLanguage& language);
std::string countdown(Heliq::Date until, Heliq::Date from, const AppLanguage& language,
                      const TranslationTable& table);

// The clock time at the place ("13:05", or "1:05 PM" without the 24-hour setting) in the language's
// locale. A zone identifier the system does not know shows GMT.
std::string time(Heliq::Date date, const Place& place, const AppPreferences& preferences);
std::string time(Heliq::Date date, const Place& place, const AppPreferences& preferences,
                 const TranslationTable& table);

// The day of `date` at the place in a Unicode date pattern, by default the language's "date.full".
// Empty when the pattern cannot be used or the instant cannot be formatted.
std::string day(Heliq::Date date, const Place& place, const AppLanguage& language,
                std::optional<std::string_view> format = std::nullopt);
std::string day(Heliq::Date date, const Place& place, const AppLanguage& language,
                std::optional<std::string_view> format, const TranslationTable& table);

// The name of Hijri month 1 to 12 ("hijri.month.9" is Ramadan); an em dash for any other number.
std::string hijriMonthName(std::int64_t month, const AppLanguage& language);
std::string hijriMonthName(std::int64_t month, const AppLanguage& language, const TranslationTable& table);

// The Hijri month and year of `date` in the preferences' Hijri calendar at the place ("Ramadan 1446 AH").
// The instant is read as given: the evening change and the user's adjustment are the caller's work.
std::string hijriMonth(Heliq::Date date, const Place& place, const AppPreferences& preferences);
std::string hijriMonth(Heliq::Date date, const Place& place, const AppPreferences& preferences,
                       const TranslationTable& table);

// The Hijri day number with the month and year ("1 Ramadan 1446 AH").
std::string hijriDate(Heliq::Date date, const Place& place, const AppPreferences& preferences);
std::string hijriDate(Heliq::Date date, const Place& place, const AppPreferences& preferences,
                      const TranslationTable& table);

} // namespace PrayerCore::PrayerFormat
