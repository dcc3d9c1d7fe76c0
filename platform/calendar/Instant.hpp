#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "platform/calendar/CivilDays.hpp"

#include <cmath>
#include <cstdint>
#include <optional>

namespace platform::detail {

// An instant as whole seconds since 1970 (rounded down) and the fraction of a second left over,
// so that the calendar works on integers and gives the fraction back untouched.
struct SplitInstant {
    std::int64_t seconds = 0;
    double fraction = 0.0;
};

constexpr std::int64_t referenceDateSince1970 = 978307200;

inline std::optional<SplitInstant> split(Heliq::Date instant)
{
    const double since2001 = instant.secondsSinceReferenceDate();
    if (!std::isfinite(since2001) || std::fabs(since2001) > static_cast<double>(secondsLimit)) return std::nullopt;
    const double whole = std::floor(since2001);
    return SplitInstant{static_cast<std::int64_t>(whole) + referenceDateSince1970, since2001 - whole};
}

inline Heliq::Date joinInstant(std::int64_t secondsSince1970, double fraction = 0.0)
{
    return Heliq::Date::sinceReferenceDate(static_cast<double>(secondsSince1970 - referenceDateSince1970) + fraction);
}

} // namespace platform::detail
