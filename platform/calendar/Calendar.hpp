#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "Heliq/DateUtilities/DateComponents.hpp"
#include "platform/calendar/TimeZone.hpp"

#include <cstdint>
#include <optional>

namespace platform {

// The calendars the program reads dates in. The Islamic ones start each day at local midnight.
enum class CalendarKind { gregorian, islamicUmmAlQura, islamicCivil };

// Which instant a wall time that the clocks show twice (when daylight-saving time ends) stands for.
enum class RepeatedTimePolicy { first, last };

// A span of time: its start and its length in seconds.
struct DateInterval {
    Heliq::Date start;
    double duration = 0.0;
    Heliq::Date end() const { return start + duration; }
    bool operator==(const DateInterval&) const = default;
};

// The day numbers of a month, both ends included (1...30).
struct DayRange {
    std::int64_t first = 1;
    std::int64_t last = 1;
    std::int64_t count() const { return last - first + 1; }
    bool operator==(const DayRange&) const = default;
};

// A calendar in a time zone: day arithmetic and fields of instants. A cheap value, safe to use from
// any thread. Every operation answers nullopt rather than guess: for instants that are not finite,
// components too large to represent, or results beyond ±10000 years.
class Calendar {
public:
    Calendar(CalendarKind kind, TimeZone zone) : kind_(kind), zone_(zone) {}
    // The Gregorian calendar in a zone (proleptic: no Julian dates before 1582).
    static Calendar gregorian(TimeZone zone) { return Calendar(CalendarKind::gregorian, zone); }
    // The Gregorian calendar at offset 0 from GMT.
    static Calendar gregorianGMT() { return gregorian(TimeZone::gmt()); }

    CalendarKind kind() const { return kind_; }
    const TimeZone& timeZone() const { return zone_; }

    // The first instant of the local day containing `instant` (after midnight when midnight is skipped).
    std::optional<Heliq::Date> startOfDay(Heliq::Date instant) const;
    // Year, month, day, hour, minute and second (whole, rounded down) of the instant in this calendar; all six set.
    std::optional<Heliq::DateComponents> components(Heliq::Date instant) const;

    // The instant of the given fields, leniently: out-of-range fields carry into their neighbours
    // (hour 25 is 01:00 the next day, month 13 is January of the next year). A missing year, month or day
    // counts as 1, a missing hour, minute or second as 0. A wall time skipped by a clock change moves
    // forward by the length of the gap; a repeated one gives the first instant.
    std::optional<Heliq::Date> date(const Heliq::DateComponents& components) const;

    // The same wall time `days` local days later (earlier when negative). A wall time skipped on the target
    // day moves forward by the gap; a repeated one keeps the original's offset if it can, else is the first.
    std::optional<Heliq::Date> addingDays(std::int64_t days, Heliq::Date instant) const;
    // The same wall time and day `months` months later; a day beyond the end of the target month becomes
    // its last day. Skipped and repeated wall times as for `addingDays`.
    std::optional<Heliq::Date> addingMonths(std::int64_t months, Heliq::Date instant) const;
    // The number of whole local days from `from` to `to` (negative when `to` is earlier), counted by wall clock.
    std::optional<std::int64_t> wholeDays(Heliq::Date from, Heliq::Date to) const;
    // The day of the year of the instant's local date, 1 for the first day of the year.
    std::optional<std::int64_t> ordinalDayInYear(Heliq::Date instant) const;
    // From the start of the month containing the instant to the start of the next month.
    std::optional<DateInterval> monthInterval(Heliq::Date instant) const;
    // The day numbers of the month containing the instant.
    std::optional<DayRange> dayRangeOfMonth(Heliq::Date instant) const;
    // 12:00:00 of the instant's local day; the next existing time when 12:00 is skipped, the first when it repeats.
    std::optional<Heliq::Date> noon(Heliq::Date instant) const;

    // The first instant strictly after `after` whose fields equal every given field (strict matching:
    // no field is adjusted to find a near match; wall times that the zone skips never match). Fields finer
    // than the finest given one count as their lowest value (matching hour 5 means 05:00:00). Where a
    // matching wall time occurs twice, `repeated` chooses which instant counts. Searches at most
    // 10000 years ahead; nullopt when nothing matches or no field is given.
    std::optional<Heliq::Date> nextDate(Heliq::Date after, const Heliq::DateComponents& matching,
                                        RepeatedTimePolicy repeated) const;

    bool operator==(const Calendar&) const = default;

private:
    CalendarKind kind_;
    TimeZone zone_;
};

} // namespace platform
