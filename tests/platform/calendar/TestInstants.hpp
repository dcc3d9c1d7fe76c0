#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "platform/calendar/TimeZone.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iomanip>
#include <ostream>

namespace calendar_test {

// A UTC instant from its civil fields, through the standard library so that the expected values do
// not come from the code under test.
inline Heliq::Date utc(int y, unsigned m, unsigned d, int hour = 0, int minute = 0, int second = 0)
{
    const auto days = std::chrono::sys_days{std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d}};
    return Heliq::Date::since1970(static_cast<double>(days.time_since_epoch().count()) * 86400.0 + hour * 3600.0
                                  + minute * 60.0 + second);
}

// A zone the test expects the system database to know; GMT (and a failed expectation) otherwise.
inline platform::TimeZone zone(const char* identifier)
{
    auto found = platform::TimeZone::named(identifier);
    EXPECT_TRUE(found.has_value()) << identifier;
    return found.value_or(platform::TimeZone::gmt());
}

} // namespace calendar_test

namespace Heliq {

// Failure messages show instants as UTC text rather than raw bytes.
inline void PrintTo(const Date& date, std::ostream* out)
{
    const double seconds = date.secondsSince1970();
    if (!(seconds > -3e11 && seconds < 3e11)) {
        *out << seconds << " s since 1970";
        return;
    }
    const auto whole = std::chrono::sys_seconds{std::chrono::seconds{static_cast<long long>(std::floor(seconds))}};
    const auto day = std::chrono::floor<std::chrono::days>(whole);
    const std::chrono::year_month_day ymd{day};
    const std::chrono::hh_mm_ss time{whole - day};
    *out << static_cast<int>(ymd.year()) << '-' << std::setw(2) << std::setfill('0')
         << static_cast<unsigned>(ymd.month()) << '-' << std::setw(2) << static_cast<unsigned>(ymd.day()) << ' '
         << std::setw(2) << time.hours().count() << ':' << std::setw(2) << time.minutes().count() << ':'
         << std::setw(2) << time.seconds().count() << " UTC";
}

} // namespace Heliq
