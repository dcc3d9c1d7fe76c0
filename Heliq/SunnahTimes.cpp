/*
 * Works out the middle and the start of the last third of the night, which runs from a day's
 * Maghrib to the next day's Fajr, by computing the next UTC Gregorian day's prayer times with the
 * same coordinates and parameters.
 */
#include "Heliq/SunnahTimes.hpp"

#include "Heliq/DateUtilities/DateUtilities.hpp"
#include "Heliq/DateUtilities/UTCGregorianCalendar.hpp"

namespace Heliq {

std::optional<SunnahTimes> SunnahTimes::create(const PrayerTimes& prayerTimes)
{
    const UTCGregorianCalendar& calendar = utcGregorianCalendar();
    const auto day = calendar.date(prayerTimes.date());
    const auto tomorrow = day ? calendar.dateByAddingDays(*day, 1) : std::nullopt;
    const auto fields = tomorrow ? calendar.dateComponents(*tomorrow) : std::nullopt;
    if (!fields) {
        return std::nullopt;
    }
    // Only the year, month and day of tomorrow are carried into the components passed to
    // PrayerTimes::create.
    DateComponents tomorrowDay;
    tomorrowDay.year = fields->year;
    tomorrowDay.month = fields->month;
    tomorrowDay.day = fields->day;
    const auto tomorrowTimes
        = PrayerTimes::create(prayerTimes.coordinates(), tomorrowDay, prayerTimes.calculationParameters());
    if (!tomorrowTimes) {
        return std::nullopt;
    }
    // The night length is in seconds. For example, Maghrib at 18:00 and the next Fajr at 05:00
    // give 39600 s, so the middle is 23:30 and the last third starts at 01:20.
    const double night = tomorrowTimes->fajr() - prayerTimes.maghrib();
    return SunnahTimes{minuteRounded(prayerTimes.maghrib() + night / 2, Rounding::nearest),
                       minuteRounded(prayerTimes.maghrib() + night * (2.0 / 3.0), Rounding::nearest)};
}

} // namespace Heliq
