/*
 * Calendar arithmetic for one time zone, in the Gregorian calendar and the Hijri kinds. An instant
 * is split into whole seconds and a fraction, shifted by the zone's offset at that instant to a
 * local wall time, and turned into a day number and calendar fields. Going back, a local time is
 * resolved in the zone, where a wall time may match two instants or none around a clock change,
 * and is then joined into an instant. Local seconds are checked against secondsLimit and day
 * numbers against dayLimit, and nothing is returned outside them. Month arithmetic uses
 * first-day-of-month numbers, so month lengths and carries into the year come from differences of
 * those.
 */
#include "platform/calendar/Calendar.hpp"

#include "platform/calendar/CivilDays.hpp"
#include "platform/calendar/HijriDays.hpp"
#include "platform/calendar/Instant.hpp"
#include "platform/calendar/ZoneData.hpp"

#include <array>
#include <cmath>

namespace platform {

using namespace detail;

namespace {

// Wide enough that no sum or product of 64-bit component values overflows before the range check.
using Wide = __int128;

// The day numbers whose local seconds stay within secondsLimit.
constexpr std::int64_t dayLimit = secondsLimit / secondsPerDay;

struct DayFields {
    std::int64_t year;
    int month;
    int day;
};

// A local wall time split into its day number and the seconds into that day.
struct LocalTime {
    std::int64_t day;
    std::int64_t secondOfDay;
    // Seconds since the day-number epoch; day -1 at second 3600 gives -86400 + 3600 = -82800.
    std::int64_t local() const { return day * secondsPerDay + secondOfDay; }
};

// Every kind other than gregorian is handled as a Hijri kind.
bool isHijri(CalendarKind kind) { return kind != CalendarKind::gregorian; }
bool isUmmAlQura(CalendarKind kind) { return kind == CalendarKind::islamicUmmAlQura; }

std::optional<DayFields> fieldsOfDay(CalendarKind kind, std::int64_t day)
{
    // Out-of-range days give nothing before either conversion is tried.
    if (day < -dayLimit || day > dayLimit) return std::nullopt;
    if (!isHijri(kind)) {
        const CivilDate c = civilFromDays(day);
        return DayFields{c.year, c.month, c.day};
    }
    const auto h = hijriFromDays(isUmmAlQura(kind), day);
    if (!h) return std::nullopt;
    return DayFields{h->year, h->month, h->day};
}

// Day number of the first day of a month; the month may lie outside 1...12 and carries into the year.
std::optional<std::int64_t> firstDayOfMonth(CalendarKind kind, Wide year, Wide month)
{
    // Floor division of month - 1 by 12, written out because / truncates toward zero. Month 13 of
    // 2024 gives 2025 and month 1, and month 0 of 2024 gives 2023 and month 12.
    const Wide carried = year + (month - 1 >= 0 ? (month - 1) / 12 : -((12 - month) / 12));
    const int m = static_cast<int>(month - 1 - (carried - year) * 12) + 1;
    // Generous bounds; the caller checks the day number against the supported range.
    if (carried < -1'000'000 || carried > 1'000'000) return std::nullopt;
    const auto y = static_cast<std::int64_t>(carried);
    if (!isHijri(kind)) return daysFromCivil(y, m, 1);
    return daysFromHijri(isUmmAlQura(kind), y, m);
}

std::optional<std::int64_t> monthLength(CalendarKind kind, std::int64_t year, int month)
{
    // Gregorian lengths come straight from daysInMonth; Hijri lengths are the difference of two
    // first days, so month 12 reaches month 1 of the next year through the carry.
    if (!isHijri(kind)) return daysInMonth(year, month);
    const auto first = firstDayOfMonth(kind, year, month);
    const auto next = firstDayOfMonth(kind, year, Wide(month) + 1);
    if (!first || !next) return std::nullopt;
    return *next - *first;
}

std::optional<LocalTime> localTime(const ZoneData& zone, std::int64_t instant)
{
    // Uses the offset of the period holding the instant itself, so the result is that instant's
    // own wall time.
    const std::int64_t local = instant + zone.periodAt(instant).offset;
    if (local < -secondsLimit || local > secondsLimit) return std::nullopt;
    // floorDiv keeps secondOfDay within one day for negative seconds too: local -1 gives day -1
    // and second 86399.
    const std::int64_t day = floorDiv(local, secondsPerDay);
    return LocalTime{day, local - day * secondsPerDay};
}

// The wall time of an instant in the zone; none for an instant the calendar cannot place.
std::optional<LocalTime> localTime(const ZoneData& zone, Heliq::Date instant)
{
    // Only the whole seconds are used, so the wall time is exact to the second and the fraction is
    // dropped.
    const auto s = split(instant);
    if (!s) return std::nullopt;
    return localTime(zone, s->seconds);
}

// The wall time of an instant together with its calendar fields.
struct LocalDate {
    LocalTime time;
    DayFields fields;
};

std::optional<LocalDate> localDate(CalendarKind kind, const ZoneData& zone, Heliq::Date instant)
{
    const auto local = localTime(zone, instant);
    if (!local) return std::nullopt;
    const auto fields = fieldsOfDay(kind, local->day);
    if (!fields) return std::nullopt;
    return LocalDate{*local, *fields};
}

bool inRange(Wide local) { return local >= -secondsLimit && local <= secondsLimit; }

// Picks the instant for a wall time reached by moving another instant: in a repeated hour, the one
// with the offset the original had when there is one, so that moving by zero changes nothing.
std::int64_t pickKeepingOffset(const ZoneData& zone, std::int64_t local, std::int32_t originalOffset)
{
    const LocalResolution r = zone.resolve(local);
    // With two candidates, local - r.second is the later one's offset; choosing it when it matches
    // the original keeps a time in the second pass of a repeated hour in that pass.
    if (r.count == 2 && local - r.second == originalOffset) return r.second;
    return r.firstOrShifted();
}

} // namespace

std::optional<Heliq::Date> Calendar::startOfDay(Heliq::Date instant) const
{
    const ZoneData& zone = zone_.data();
    const auto local = localTime(zone, instant);
    if (!local) return std::nullopt;
    // Resolves local midnight of the instant's day back to an instant in the zone.
    return joinInstant(zone.resolve(local->day * secondsPerDay).firstOrNextExisting());
}

std::optional<Heliq::DateComponents> Calendar::components(Heliq::Date instant) const
{
    const auto local = localDate(kind_, zone_.data(), instant);
    if (!local) return std::nullopt;
    Heliq::DateComponents c;
    c.year = local->fields.year;
    c.month = local->fields.month;
    c.day = local->fields.day;
    // A secondOfDay of 45296 gives 12:34:56: 45296 / 3600 = 12, 45296 / 60 % 60 = 34, and 45296 %
    // 60 = 56.
    c.hour = local->time.secondOfDay / 3600;
    c.minute = local->time.secondOfDay / 60 % 60;
    c.second = local->time.secondOfDay % 60;
    return c;
}

std::optional<Heliq::Date> Calendar::date(const Heliq::DateComponents& c) const
{
    // Missing fields default to year 1, month 1, day 1 and zero time. Out-of-range values carry:
    // the month carries in firstDayOfMonth, and day 0 falls on the previous month's last day
    // because days and times are simply added as seconds.
    const auto first = firstDayOfMonth(kind_, c.year.value_or(1), c.month.value_or(1));
    if (!first) return std::nullopt;
    // Summed in Wide so huge components cannot overflow before inRange rejects them.
    const Wide local = (Wide(*first) + c.day.value_or(1) - 1) * secondsPerDay + Wide(c.hour.value_or(0)) * 3600
        + Wide(c.minute.value_or(0)) * 60 + c.second.value_or(0);
    if (!inRange(local)) return std::nullopt;
    return joinInstant(zone_.data().resolve(static_cast<std::int64_t>(local)).firstOrShifted());
}

std::optional<Heliq::Date> Calendar::addingDays(std::int64_t days, Heliq::Date instant) const
{
    const auto s = split(instant);
    if (!s) return std::nullopt;
    const ZoneData& zone = zone_.data();
    // The offset at the starting instant: the days are added on the wall clock, so the time of day
    // survives a clock change in between.
    const std::int32_t offset = zone.periodAt(s->seconds).offset;
    const Wide local = Wide(s->seconds) + offset + Wide(days) * secondsPerDay;
    if (!inRange(local)) return std::nullopt;
    // The original fraction is carried over unchanged.
    return joinInstant(pickKeepingOffset(zone, static_cast<std::int64_t>(local), offset), s->fraction);
}

std::optional<Heliq::Date> Calendar::addingMonths(std::int64_t months, Heliq::Date instant) const
{
    const auto s = split(instant);
    if (!s) return std::nullopt;
    const ZoneData& zone = zone_.data();
    const std::int32_t offset = zone.periodAt(s->seconds).offset;
    const auto local = localTime(zone, s->seconds);
    if (!local) return std::nullopt;
    const auto fields = fieldsOfDay(kind_, local->day);
    if (!fields) return std::nullopt;
    const Wide month = Wide(fields->month) + months;
    const auto first = firstDayOfMonth(kind_, fields->year, month);
    const auto next = firstDayOfMonth(kind_, fields->year, month + 1);
    if (!first || !next) return std::nullopt;
    // Clamps the day to the target month's length, so day 31 moved into a 29-day month becomes day
    // 29.
    const std::int64_t day = *first + std::min<std::int64_t>(fields->day, *next - *first) - 1;
    // Keeps the original time of day on the target day.
    const Wide target = Wide(day) * secondsPerDay + local->secondOfDay;
    if (!inRange(target)) return std::nullopt;
    return joinInstant(pickKeepingOffset(zone, static_cast<std::int64_t>(target), offset), s->fraction);
}

std::optional<std::int64_t> Calendar::wholeDays(Heliq::Date from, Heliq::Date to) const
{
    const auto a = split(from);
    const auto b = split(to);
    if (!a || !b) return std::nullopt;
    const ZoneData& zone = zone_.data();
    const std::int64_t localA = a->seconds + zone.periodAt(a->seconds).offset;
    const std::int64_t localB = b->seconds + zone.periodAt(b->seconds).offset;
    // Counted on the wall clock, so a day with a clock change still counts as one day.
    const double seconds = static_cast<double>(localB - localA) + (b->fraction - a->fraction);
    // trunc rounds toward zero, so 36 hours gives 1 day going forward and -1 going back.
    return static_cast<std::int64_t>(std::trunc(seconds / secondsPerDay));
}

std::optional<std::int64_t> Calendar::ordinalDayInYear(Heliq::Date instant) const
{
    const auto local = localDate(kind_, zone_.data(), instant);
    if (!local) return std::nullopt;
    const auto newYear = firstDayOfMonth(kind_, local->fields.year, 1);
    if (!newYear) return std::nullopt;
    // Day numbers are consecutive, so the first day of the year counts as 1.
    return local->time.day - *newYear + 1;
}

std::optional<DateInterval> Calendar::monthInterval(Heliq::Date instant) const
{
    const ZoneData& zone = zone_.data();
    const auto local = localDate(kind_, zone, instant);
    if (!local) return std::nullopt;
    const DayFields& fields = local->fields;
    const auto first = firstDayOfMonth(kind_, fields.year, fields.month);
    const auto next = firstDayOfMonth(kind_, fields.year, Wide(fields.month) + 1);
    // The interval ends at the next month's first midnight, so that point must be in range too.
    if (!first || !next || !inRange(Wide(*next) * secondsPerDay)) return std::nullopt;
    const std::int64_t start = zone.resolve(*first * secondsPerDay).firstOrNextExisting();
    const std::int64_t end = zone.resolve(*next * secondsPerDay).firstOrNextExisting();
    // The length is the difference between the two resolved instants, so a clock change inside the
    // month changes it by the size of the change.
    return DateInterval{joinInstant(start), static_cast<double>(end - start)};
}

std::optional<DayRange> Calendar::dayRangeOfMonth(Heliq::Date instant) const
{
    const auto local = localDate(kind_, zone_.data(), instant);
    if (!local) return std::nullopt;
    const auto length = monthLength(kind_, local->fields.year, local->fields.month);
    if (!length || *length < 1) return std::nullopt;
    return DayRange{1, *length};
}

std::optional<Heliq::Date> Calendar::noon(Heliq::Date instant) const
{
    const ZoneData& zone = zone_.data();
    const auto local = localTime(zone, instant);
    if (!local) return std::nullopt;
    // Local noon of the instant's day, resolved the same way startOfDay resolves midnight.
    return joinInstant(zone.resolve(local->day * secondsPerDay + 12 * 3600).firstOrNextExisting());
}

std::optional<Heliq::Date> Calendar::nextDate(Heliq::Date after, const Heliq::DateComponents& matching,
                                              RepeatedTimePolicy repeated) const
{
    const auto s = split(after);
    if (!s) return std::nullopt;
    const ZoneData& zone = zone_.data();

    const std::array<std::optional<std::int64_t>, 6> given{matching.year, matching.month, matching.day,
                                                           matching.hour, matching.minute, matching.second};
    // finest is the index of the last given field, in the order year to second.
    int finest = -1;
    for (int i = 0; i < 6; ++i)
        if (given[i]) finest = i;
    // Nothing can be matched when no field is given.
    if (finest < 0) return std::nullopt;

    // Strict matching: a value that no date can have never matches.
    const std::int64_t maxDay = isHijri(kind_) ? 30 : 31;
    const std::array<std::pair<std::int64_t, std::int64_t>, 6> bounds{
        std::pair<std::int64_t, std::int64_t>{-dayLimit, dayLimit}, {1, 12}, {1, maxDay}, {0, 23}, {0, 59}, {0, 59}};
    for (int i = 0; i < 6; ++i)
        if (given[i] && (*given[i] < bounds[i].first || *given[i] > bounds[i].second)) return std::nullopt;

    // A field left open takes every value when it is coarser than the finest given field, else its lowest.
    auto choices = [&](int field, std::int64_t low, std::int64_t high) -> std::pair<std::int64_t, std::int64_t> {
        if (given[field]) return {*given[field], *given[field]};
        // Given only an hour, finest is 3: month and day range over all their values, while minute
        // and second stay at 0.
        if (field > finest) return {low, low};
        return {low, high};
    };

    // An instant after `after` shows a wall time no earlier than this (offsets differ by at most 26 hours).
    const std::int64_t earliestLocal = s->seconds + zone.periodAt(s->seconds).offset - 60 * 3600;
    if (earliestLocal < -secondsLimit || earliestLocal > secondsLimit) return std::nullopt;
    const std::int64_t startDay = floorDiv(earliestLocal, secondsPerDay);
    const auto start = fieldsOfDay(kind_, startDay);
    if (!start) return std::nullopt;

    std::int64_t firstYear = start->year;
    // Without a given year, the search spans at most 10000 years from the start year.
    std::int64_t lastYear = start->year + 10000;
    if (given[0]) {
        // A given year before the start year cannot produce a date after `after`.
        if (*given[0] < start->year) return std::nullopt;
        firstYear = lastYear = *given[0];
    }
    const auto [monthLow, monthHigh] = choices(1, 1, 12);
    const auto [hourLow, hourHigh] = choices(3, 0, 23);
    const auto [minuteLow, minuteHigh] = choices(4, 0, 59);
    const auto [secondLow, secondHigh] = choices(5, 0, 59);

    for (std::int64_t year = firstYear; year <= lastYear; ++year) {
        for (std::int64_t month = monthLow; month <= monthHigh; ++month) {
            // Months and days before the start day are skipped here; later times are filtered by
            // local seconds below.
            if (year == start->year && month < start->month) continue;
            const auto first = firstDayOfMonth(kind_, year, month);
            const auto length = monthLength(kind_, year, static_cast<int>(month));
            // A month the calendar cannot place ends the search with nothing.
            if (!first || !length) return std::nullopt;
            if (*first > dayLimit) return std::nullopt;
            const auto [dayLow, dayHigh] = choices(2, 1, *length);
            // Because of the min with length, a given day 31 is skipped in shorter months instead
            // of carrying over.
            for (std::int64_t day = dayLow; day <= std::min(dayHigh, *length); ++day) {
                if (year == start->year && month == start->month && day < start->day) continue;
                const std::int64_t dayNumber = *first + day - 1;
                for (std::int64_t hour = hourLow; hour <= hourHigh; ++hour) {
                    for (std::int64_t minute = minuteLow; minute <= minuteHigh; ++minute) {
                        for (std::int64_t second = secondLow; second <= secondHigh; ++second) {
                            const std::int64_t local = dayNumber * secondsPerDay + hour * 3600 + minute * 60 + second;
                            // Wall times before earliestLocal are skipped without resolving them.
                            if (local < earliestLocal) continue;
                            if (local > secondsLimit) return std::nullopt;
                            const LocalResolution r = zone.resolve(local);
                            if (r.count == 0) continue; // skipped by a clock change: no such wall time
                            const std::int64_t candidate =
                                repeated == RepeatedTimePolicy::last && r.count == 2 ? r.second : r.first;
                            // Candidates come in increasing wall time, and the first one strictly
                            // after `after` is returned.
                            if (joinInstant(candidate) > after) return joinInstant(candidate);
                        }
                    }
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace platform
