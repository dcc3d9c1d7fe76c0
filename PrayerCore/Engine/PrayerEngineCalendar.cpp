// The parts of the prayer engine that span more than one day or read the Islamic calendar.
#include "PrayerCore/Engine/PrayerEngine.hpp"

#include "Heliq/Qibla.hpp"
#include "PrayerCore/Records/PrayerError.hpp"
#include "PrayerCore/Engine/PrayerFormat.hpp"

#include <limits>

namespace PrayerCore::PrayerEngine {

namespace {

[[noreturn]] void fail(PrayerError::Case error) { throw PrayerError(error); }

// One schedule per day number of `range`, the first on the local day of `first`.
std::vector<DailySchedule> schedulesFrom(Heliq::Date first, const platform::DayRange& range, const Place& place,
                                         const AppPreferences& preferences, const platform::Calendar& gregorian)
{
    std::vector<DailySchedule> schedules;
    if (range.count() > 0) {
        schedules.reserve(static_cast<std::size_t>(range.count()));
    }
    for (std::int64_t number = range.first; number <= range.last; ++number) {
        const std::optional<Heliq::Date> day = gregorian.addingDays(number - 1, first);
        if (!day) {
            fail(PrayerError::unavailable);
        }
        schedules.push_back(schedule(*day, place, preferences));
    }
    return schedules;
}

} // namespace

bool isRamadan(Heliq::Date date, const Place& place, const AppPreferences& preferences)
{
    const std::optional<Heliq::DateComponents> hijri = hijriCalendar(place, preferences).components(noon(date, place));
    return hijri && hijri->month == 9;
}

Heliq::Date hijriDate(Heliq::Date at, const DailySchedule& schedule, const AppPreferences& preferences)
{
    // The Islamic day begins at sunset, so from Maghrib on the evening already reads as the next date.
    // Unchecked preferences may hold any adjustment; saturate rather than overflow (the calendar
    // refuses such a shift anyway, leaving the local noon).
    std::int64_t offset = preferences.hijriAdjustment;
    if (at >= schedule[Prayer::maghrib] && offset < std::numeric_limits<std::int64_t>::max()) {
        offset += 1;
    }
    const Heliq::Date localNoon = noon(at, schedule.place);
    return calendar(schedule.place).addingDays(offset, localNoon).value_or(localNoon);
}

std::string hijriDescription(Heliq::Date at, const DailySchedule& schedule, const AppPreferences& preferences)
{
    return PrayerFormat::hijriDate(hijriDate(at, schedule, preferences), schedule.place, preferences);
}

std::vector<DailySchedule> month(Heliq::Date date, const Place& place, const AppPreferences& preferences,
                                 TimetableCalendar calendarType)
{
    if (!place.isValid() || !preferences.isValid()) {
        fail(PrayerError::invalidInput);
    }
    const platform::Calendar gregorian = calendar(place);
    const bool hijri = calendarType == TimetableCalendar::hijri;
    const platform::Calendar monthCalendar = hijri ? hijriCalendar(place, preferences) : gregorian;

    // A Hijri timetable shows the month of the Hijri date the user sees now, adjustment and evening
    // change included.
    const Heliq::Date anchor = hijri ? hijriDate(date, schedule(date, place, preferences), preferences) : date;

    const std::optional<platform::DateInterval> interval = monthCalendar.monthInterval(anchor);
    const std::optional<platform::DayRange> range = monthCalendar.dayRangeOfMonth(anchor);
    if (!interval || !range) {
        fail(PrayerError::invalidInput);
    }
    // With an adjustment of +1 the user's month begins a day before the calendar's own, so its first
    // row is the Gregorian day before.
    const std::optional<Heliq::Date> start =
        hijri ? gregorian.addingDays(-preferences.hijriAdjustment, interval->start) : interval->start;
    if (!start) {
        fail(PrayerError::invalidInput);
    }
    return schedulesFrom(*start, *range, place, preferences, gregorian);
}

std::vector<DailySchedule> ramadan(Heliq::Date date, const Place& place, const AppPreferences& preferences)
{
    if (!place.isValid() || !preferences.isValid()) {
        fail(PrayerError::invalidInput);
    }
    const platform::Calendar hijri = hijriCalendar(place, preferences);
    const std::optional<Heliq::DateComponents> today = hijri.components(noon(date, place));
    if (!today || !today->year || !today->month) {
        fail(PrayerError::invalidInput);
    }
    // Once this year's Ramadan is over the list shows next year's; during Ramadan, the current one.
    const std::int64_t year = *today->month > 9 ? *today->year + 1 : *today->year;
    const std::optional<Heliq::Date> first = hijri.date({year, 9, 1, {}, {}, {}});
    if (!first) {
        fail(PrayerError::invalidInput);
    }
    const std::optional<platform::DayRange> range = hijri.dayRangeOfMonth(*first);
    if (!range) {
        fail(PrayerError::invalidInput);
    }
    return schedulesFrom(*first, *range, place, preferences, calendar(place));
}

std::optional<PrayerEvent> nextPrayer(Heliq::Date date, const Place& place, const AppPreferences& preferences)
{
    const platform::Calendar gregorian = calendar(place);
    const DailySchedule today = schedule(date, place, preferences);
    const std::optional<Heliq::Date> tomorrowDate = gregorian.addingDays(1, date);
    if (!tomorrowDate) {
        fail(PrayerError::unavailable);
    }
    const DailySchedule tomorrow = schedule(*tomorrowDate, place, preferences);
    // Yesterday's last events may still lie ahead: where the days overlap (a polar fallback that moves
    // from one day to the next, or an Isha after midnight) yesterday's Isha can come after today's
    // Fajr. Left out, it would be skipped, and the next prayer would jump back once today's had passed.
    // Yesterday only adds what is still to come, so a day it cannot compute changes nothing.
    std::optional<DailySchedule> yesterday;
    if (const std::optional<Heliq::Date> yesterdayDate = gregorian.addingDays(-1, date)) {
        try {
            yesterday = schedule(*yesterdayDate, place, preferences);
        } catch (const PrayerError&) {
        }
    }

    std::optional<PrayerEvent> next;
    const DailySchedule* const days[] = {yesterday ? &*yesterday : nullptr, &today, &tomorrow};
    for (const DailySchedule* day : days) {
        if (day == nullptr) {
            continue;
        }
        for (const PrayerEvent& event : day->events) {
            // Sunrise ends Fajr; it starts no prayer. Strictly later events only, and on a tie the
            // first in day order stays.
            if (event.prayer == Prayer::sunrise || !(event.date > date)) {
                continue;
            }
            if (!next || event.date < next->date) {
                next = event;
            }
        }
    }
    return next;
}

double qibla(const Place& place)
{
    if (!place.isValid()) {
        fail(PrayerError::invalidInput);
    }
    return Heliq::Qibla({place.latitude, place.longitude}).direction;
}

} // namespace PrayerCore::PrayerEngine
