#pragma once

#include "Heliq/DateUtilities/Date.hpp"

#include <chrono>

namespace calendar_test {

// A UTC instant from its civil fields, through the standard library so that the expected values do
// not come from the code under test.
inline Heliq::Date utc(int y, unsigned m, unsigned d, int hour = 0, int minute = 0, int second = 0)
{
    const auto days = std::chrono::sys_days{std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d}};
    return Heliq::Date::since1970(static_cast<double>(days.time_since_epoch().count()) * 86400.0 + hour * 3600.0
                                  + minute * 60.0 + second);
}

} // namespace calendar_test
