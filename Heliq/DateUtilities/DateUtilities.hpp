#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "Heliq/DateUtilities/DateComponents.hpp"
#include "Heliq/Rounding.hpp"

#include <optional>

namespace Heliq {

// `base` with hour, minute and second set from an hour count of its day. The hour may be negative
// or 24 and more; the lenient UTC calendar carries it into the neighbouring day. An hour count of
// exactly 0.0, a subnormal, infinite or NaN one counts as not computable and gives absent, as does
// one too large for the calendar fields.
std::optional<DateComponents> dateComponents(double fractionalHours, const DateComponents& base);

// The instant rounded to the minute in UTC. The fraction of a second is dropped first; `nearest`
// then adds a minute from second 30 on, `up` from second 1 on, and `none` keeps minute and second.
// An instant the calendar cannot represent comes back unchanged.
Date minuteRounded(Date date, Rounding rounding);

} // namespace Heliq
