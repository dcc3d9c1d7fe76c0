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
    const UTCGregorianCalendar& calendar = utcGregorianCalendar();
    auto components = calendar.dateComponents(date);
    if (!components) {
        return date;
    }
    const std::int64_t second = *components->second;
    switch (rounding) {
    case Rounding::nearest:
        *components->minute += static_cast<std::int64_t>(std::round(static_cast<double>(second) / 60));
        components->second = 0;
        break;
    case Rounding::up:
        *components->minute += static_cast<std::int64_t>(std::ceil(static_cast<double>(second) / 60));
        components->second = 0;
        break;
    case Rounding::none:
        break;
    }
    return calendar.date(*components).value_or(date);
}

} // namespace Heliq
