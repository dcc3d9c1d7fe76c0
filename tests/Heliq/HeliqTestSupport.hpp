/*
 * Builds DateComponents and UTC instants for the Heliq tests, and prints instants as
 * "YYYY-MM-DDTHH:MM:SSZ" so failures read as wall times. Every helper resolves through the shared
 * UTC Gregorian calendar. Text placeholders mark instants or components that cannot be shown.
 */
#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "Heliq/DateUtilities/DateComponents.hpp"
#include "Heliq/DateUtilities/UTCGregorianCalendar.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace HeliqTest {

inline Heliq::DateComponents day(std::int64_t year, std::int64_t month, std::int64_t day)
{
    Heliq::DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    return c;
}

inline Heliq::DateComponents time(std::int64_t year, std::int64_t month, std::int64_t d, std::int64_t hour,
                                  std::int64_t minute, std::int64_t second)
{
    Heliq::DateComponents c = day(year, month, d);
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    return c;
}

// The instant of a UTC wall time; the tests only build valid ones.
inline Heliq::Date utc(std::int64_t year, std::int64_t month, std::int64_t d, std::int64_t hour = 0,
                       std::int64_t minute = 0, double second = 0)
{
    // The seconds are added after resolving, so a fractional value such as 29.9 survives. Fields
    // that do not resolve would make the dereference invalid.
    return *Heliq::utcGregorianCalendar().date(time(year, month, d, hour, minute, 0)) + second;
}

// "2024-06-21T03:43:00Z", for readable failures and for tables of expected times.
inline std::string iso(Heliq::Date date)
{
    const auto c = Heliq::utcGregorianCalendar().dateComponents(date);
    // Out-of-range instants become text instead of failing, so an assertion message can still
    // print.
    if (!c) {
        return "<unrepresentable>";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", static_cast<long long>(*c->year),
                  static_cast<long long>(*c->month), static_cast<long long>(*c->day), static_cast<long long>(*c->hour),
                  static_cast<long long>(*c->minute), static_cast<long long>(*c->second));
    return text;
}

inline std::string iso(const std::optional<Heliq::DateComponents>& components)
{
    if (!components) {
        return "<absent>";
    }
    // Separates an absent record ("<absent>") from one the calendar cannot resolve
    // ("<unresolvable>").
    const auto date = Heliq::utcGregorianCalendar().date(*components);
    return date ? iso(*date) : "<unresolvable>";
}

} // namespace HeliqTest
