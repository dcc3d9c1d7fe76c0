#include "Heliq/DateUtilities/DateUtilities.hpp"

#include "Heliq/DateUtilities/UTCGregorianCalendar.hpp"

#include <cmath>
#include <cstdint>

namespace Heliq {

std::optional<DateComponents> dateComponents(double fractionalHours, const DateComponents& base)
{
    const double x = fractionalHours;
    if (std::fpclassify(x) != FP_NORMAL) {
        return std::nullopt;
    }
    // 2^62 hours is far beyond any day the calendar can hold, and keeps the conversion defined.
    constexpr double limit = 4611686018427387904.0;
    const double wholeHours = std::floor(x);
    if (!(wholeHours > -limit && wholeHours < limit)) {
        return std::nullopt;
    }
    const auto hour = static_cast<std::int64_t>(wholeHours);
    const auto minute = static_cast<std::int64_t>(std::floor((x - static_cast<double>(hour)) * 60));
    const auto second = static_cast<std::int64_t>(
        std::floor((x - (static_cast<double>(hour) + static_cast<double>(minute) / 60)) * 3600));
    DateComponents result = base;
    result.hour = hour;
    result.minute = minute;
    result.second = second;
    return result;
}

Date minuteRounded(Date date, Rounding rounding)
{
    // In UTC every minute has exactly 60 seconds, so taking the calendar fields, changing minute and
    // second and converting back comes down to arithmetic on the whole seconds since the reference
    // date; the carry into hour, day, month and year is implicit. Instants the calendar cannot
    // represent, before or after rounding, come back unchanged.
    const double whole = std::floor(date.secondsSinceReferenceDate());
    constexpr double limit = UTCGregorianCalendar::maximumSeconds;
    if (!(whole >= -limit && whole <= limit)) {
        return date;
    }
    const auto seconds = static_cast<std::int64_t>(whole);
    const std::int64_t second = seconds % 60 < 0 ? seconds % 60 + 60 : seconds % 60;
    std::int64_t result = seconds;
    switch (rounding) {
    case Rounding::nearest:
        result = seconds - second + 60 * static_cast<std::int64_t>(std::round(static_cast<double>(second) / 60));
        break;
    case Rounding::up:
        result = seconds - second + 60 * static_cast<std::int64_t>(std::ceil(static_cast<double>(second) / 60));
        break;
    case Rounding::none:
        break;
    }
    if (result > static_cast<std::int64_t>(limit)) {
        return date;
    }
    return Date::sinceReferenceDate(static_cast<double>(result));
}

} // namespace Heliq
