/*
 * Converts between UTC calendar fields and Date instants through a count of days since 1970-01-01.
 * Components go in month-first: the month is normalised into the year, the first of that month is
 * turned into days, and day, hour, minute and second are added as plain counts in 128-bit
 * arithmetic. Instants come back by flooring to whole seconds, splitting into day and second of
 * day, and rebuilding the civil date. Every public method first passes its instant through
 * wholeSeconds, which rejects non-finite or out-of-range values, so each later cast to 64 bits is
 * defined.
 */
#include "Heliq/DateUtilities/UTCGregorianCalendar.hpp"

#include <cmath>
#include <limits>

namespace Heliq {

namespace {

using Wide = __int128;

// UTC here has no leap seconds, so every day is exactly this long. Day arithmetic relies on that.
constexpr std::int64_t secondsPerDay = 86400;
// Days from 1970-01-01 to the reference date 2001-01-01.
constexpr std::int64_t referenceDay = 11323;
// Years beyond this cannot come back inside maximumSeconds, whatever the other fields say; cutting
// them off first keeps the day count well inside 64 bits.
constexpr Wide maximumYear = 1'000'000'000'000;

// Division rounding toward minus infinity, for a positive divisor.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); }

// Days since 1970-01-01 of a proleptic Gregorian date; month 1...12, day 1...31.
constexpr std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d)
{
    // Months are counted from March, so 29 February is the last day of its year. The formula needs
    // no leap test for the month offset.
    y -= m <= 2 ? 1 : 0;
    // Floors to a 400-year era, also for negative years. Each era holds 400*365 + 97 = 146097
    // days.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the March-based year. Example for 2001-01-01: m + 9 = 10, (1530 + 2) / 5 = 306, then
    // d - 1 adds 0.
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Worked through for 2001-01-01: y = 2000, era 5, doe 306, so 5*146097 + 306 - 719468 = 11323,
    // which is referenceDay.
    return era * 146097 + doe - 719468;
}

struct Civil {
    std::int64_t year, month, day;
};

constexpr Civil civilFromDays(std::int64_t z)
{
    z += 719468;
    // Floors the day count to an era, the inverse of the era step above.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Year of era in 0...399. The subtractions remove leap days so that dividing by 365 lands on
    // the right year.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so their civil year is one
    // higher.
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// Compile-time checks that both directions agree on the reference day and on the 1970 origin.
static_assert(daysFromCivil(2001, 1, 1) == referenceDay);
static_assert(civilFromDays(referenceDay).year == 2001);
static_assert(daysFromCivil(1970, 1, 1) == 0);

// Whole seconds since the reference date of a finite instant in range, rounded toward the past.
std::optional<std::int64_t> wholeSeconds(Date date)
{
    // Floor comes first, so 0.9 seconds before the reference date is second -1. NaN fails both
    // comparisons and is rejected by the negated test.
    const double t = std::floor(date.secondsSinceReferenceDate());
    if (!(t >= -UTCGregorianCalendar::maximumSeconds && t <= UTCGregorianCalendar::maximumSeconds)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(t);
}

} // namespace

std::optional<Date> UTCGregorianCalendar::date(const DateComponents& c) const
{
    // Every field is 64-bit; with 128-bit sums and products no combination can overflow.
    const std::int64_t monthField = c.month.value_or(1);
    if (monthField == std::numeric_limits<std::int64_t>::min()) {
        return std::nullopt; // hundreds of trillions of years away
    }
    // Zero-based so that floorDiv yields the carry. Month 13 gives carry 1 and month 1. Month 0
    // gives carry -1 and month 12 of the year before.
    const std::int64_t month0 = monthField - 1;
    const std::int64_t yearCarry = floorDiv(month0, 12);
    // Widened because the year field plus the carry can pass the 64-bit range.
    const Wide year = Wide(c.year.value_or(1)) + yearCarry;
    // Keeps the year small enough for the 64-bit daysFromCivil call below.
    if (year > maximumYear || year < -maximumYear) {
        return std::nullopt;
    }
    const std::int64_t month = month0 - yearCarry * 12 + 1;
    // The day is added to the first of the month as a count. Day 0 of March becomes the last day
    // of February, and day 32 of January becomes 1 February.
    const Wide days = Wide(daysFromCivil(std::int64_t(year), std::int64_t(month), 1)) - referenceDay
        + (Wide(c.day.value_or(1)) - 1);
    // Hour, minute and second are added as raw counts, so hour -3 steps back into the previous
    // day.
    const Wide seconds = days * secondsPerDay + Wide(c.hour.value_or(0)) * 3600 + Wide(c.minute.value_or(0)) * 60
        + Wide(c.second.value_or(0));
    const Wide limit = static_cast<Wide>(maximumSeconds);
    if (seconds > limit || seconds < -limit) {
        return std::nullopt;
    }
    // Inside the limit, both the 64-bit value and the double are exact.
    return Date::sinceReferenceDate(static_cast<double>(static_cast<std::int64_t>(seconds)));
}

std::optional<DateComponents> UTCGregorianCalendar::dateComponents(Date date) const
{
    const auto seconds = wholeSeconds(date);
    if (!seconds) {
        return std::nullopt;
    }
    // floorDiv keeps secondOfDay in 0...86399 for instants before the reference date. Second -1
    // gives day -1 and 86399, which reads as 2000-12-31 23:59:59.
    const std::int64_t days = std::int64_t(floorDiv(*seconds, secondsPerDay));
    const std::int64_t secondOfDay = *seconds - days * secondsPerDay;
    const Civil civil = civilFromDays(days + referenceDay);
    DateComponents c;
    c.year = civil.year;
    c.month = civil.month;
    c.day = civil.day;
    c.hour = secondOfDay / 3600;
    c.minute = secondOfDay % 3600 / 60;
    c.second = secondOfDay % 60;
    return c;
}

std::optional<Date> UTCGregorianCalendar::dateByAddingDays(Date date, std::int64_t days) const
{
    if (!wholeSeconds(date)) {
        return std::nullopt;
    }
    // About 2.08e11 days, twice the supported span, so a date near one end can still reach the
    // other. The bound also keeps days * secondsPerDay inside 64 bits.
    const double limitDays = maximumSeconds / secondsPerDay * 2;
    if (static_cast<double>(days) > limitDays || static_cast<double>(days) < -limitDays) {
        return std::nullopt;
    }
    // Plain second arithmetic, valid because every day here is 86400 seconds. Any fraction of a
    // second in `date` is kept.
    const Date result = date + static_cast<double>(days * secondsPerDay);
    // The sum can still leave the supported range, so it is checked again.
    if (!wholeSeconds(result)) {
        return std::nullopt;
    }
    return result;
}

std::optional<std::int64_t> UTCGregorianCalendar::ordinalDayOfYear(Date date) const
{
    const auto seconds = wholeSeconds(date);
    if (!seconds) {
        return std::nullopt;
    }
    // Example: referenceDay itself is 2001-01-01, which gives 11323 - 11323 + 1 = 1.
    const std::int64_t days = std::int64_t(floorDiv(*seconds, secondsPerDay)) + referenceDay;
    return days - daysFromCivil(civilFromDays(days).year, 1, 1) + 1;
}

const UTCGregorianCalendar& utcGregorianCalendar()
{
    // A constant-initialised local static, so first use involves no runtime construction.
    static constexpr UTCGregorianCalendar calendar;
    return calendar;
}

} // namespace Heliq
