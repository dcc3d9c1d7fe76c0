#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "Heliq/DateUtilities/DateComponents.hpp"

#include <cstdint>
#include <optional>

namespace Heliq {

// The proleptic Gregorian calendar in UTC that all of the library's day arithmetic uses.
//
// Conversion from components is lenient: fields outside their usual range carry into their
// neighbours (hour -3 of a day is 21:00 of the day before, minute 60 is the next hour, month 13 is
// January of the next year, day 0 the last day of the month before). Missing fields read as
// year 1, month 1, day 1, 00:00:00.
//
// Instants are supported within +-maximumSeconds of the reference date (about 285 million years
// either way), where every whole second is exact in a double. Anything outside that range, and
// any instant that is not finite, is reported as absent rather than wrapped or truncated.
class UTCGregorianCalendar {
public:
    static constexpr double maximumSeconds = 9.0e15;

    // The instant of the components (lenient, see above).
    std::optional<Date> date(const DateComponents& components) const;

    // Year, month, day, hour, minute and whole second of the instant; the fraction of the second
    // is dropped toward the past (floor), so 23:59:59.5 reads as 23:59:59.
    std::optional<DateComponents> dateComponents(Date date) const;

    // The same time of day `days` calendar days later (earlier when negative).
    std::optional<Date> dateByAddingDays(Date date, std::int64_t days) const;

    // The day of the year of the instant, 1 for 1 January.
    std::optional<std::int64_t> ordinalDayOfYear(Date date) const;
};

// The one shared instance. It carries no state, so sharing it needs no synchronisation.
const UTCGregorianCalendar& utcGregorianCalendar();

} // namespace Heliq
