#pragma once

#include <cstdint>
#include <optional>

// Islamic (Umm al-Qura and tabular civil) dates of local day numbers, through ICU's calendars.
namespace platform::detail {

struct HijriDate {
    std::int64_t year;
    int month;
    int day;
};

// The Hijri date of a day number (days since 1970-01-01). nullopt if ICU fails.
std::optional<HijriDate> hijriFromDays(bool ummAlQura, std::int64_t days);
// The day number of the first day of a Hijri month (month 1...12). nullopt if ICU fails.
std::optional<std::int64_t> daysFromHijri(bool ummAlQura, std::int64_t year, int month);

} // namespace platform::detail
