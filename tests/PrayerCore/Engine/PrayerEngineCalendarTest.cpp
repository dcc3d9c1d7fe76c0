/*
 * Tests PrayerEngine's calendar-facing operations for fixed places: the Hijri date shown for an
 * instant, Ramadan detection, Gregorian and Hijri month timetables, Ramadan lists, the next prayer
 * and the Qibla bearing. Instants are built with the core_test helpers in each place's own time
 * zone and read back as local fields, so checks compare local calendar days rather than raw
 * seconds. Expected failures are thrown PrayerError values, turned into their case by errorOf. The
 * engine calls are static, and the tests share only the constant places.
 */
#include "PrayerCore/Engine/PrayerEngine.hpp"

#include "PrayerCore/Records/PrayerError.hpp"
#include "tests/PrayerCore/LocalTime.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>
#include <string>

using namespace PrayerCore;
using Heliq::Date;

using core_test::makePlace;
using core_test::local;
using core_test::localFields;

namespace {

// Constant places reused across tests. The Makkah dates are checked against the Umm al-Qura facts
// listed at the end of this namespace.
const Place jakarta = makePlace("Jakarta", -6.2088, 106.8456, "Asia/Jakarta");
const Place makkah = makePlace("Makkah", 21.4225, 39.8262, "Asia/Riyadh");

// Reads an instant in the Hijri calendar chosen by the preferences. value() throws on an empty
// result, which fails the calling test.
Heliq::DateComponents hijriFields(const Place& place, const AppPreferences& preferences, Date instant)
{
    return PrayerEngine::hijriCalendar(place, preferences).components(instant).value();
}

Heliq::DateComponents day(std::int64_t year, std::int64_t month, std::int64_t day)
{
    return {year, month, day, {}, {}, {}};
}

// Drops the time of day so that dates can be compared as whole days.
Heliq::DateComponents dayOf(const Heliq::DateComponents& fields)
{
    return {fields.year, fields.month, fields.day, {}, {}, {}};
}

// Runs call and returns the case of the PrayerError it throws. If nothing is thrown, it records a
// failure and returns notificationCapacity, a case none of these tests expects, so the caller's
// comparison fails as well. Other exception types pass through and fail the test.
PrayerError::Case errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const PrayerError& error) {
        return error.value();
    }
    ADD_FAILURE() << "no PrayerError thrown";
    return PrayerError::notificationCapacity;
}

// Umm al-Qura dates used below: 1 Ramadan 1446 is Saturday 1 March 2025 and Ramadan 1446 has 29 days
// (1 Shawwal on 30 March); 1 Ramadan 1447 is Wednesday 18 February 2026.

} // namespace

// ---- The shown Hijri date ----

TEST(HijriDate, TurnsAtMaghribAndFollowsTheUserAdjustment)
{
    AppPreferences preferences;
    // The schedule for 10 March 2025 in Makkah, that is 10 Ramadan 1446. hijriDate uses its
    // Maghrib to decide when the shown date turns.
    const DailySchedule schedule = PrayerEngine::schedule(local(makkah, 2025, 3, 10), makkah, preferences);
    const Date maghrib = schedule[Prayer::maghrib];

    // hijriDate returns an instant rather than fields. shown reads that instant in the chosen
    // Hijri calendar and keeps only the day.
    const auto shown = [&](Date at) { return dayOf(hijriFields(makkah, preferences, PrayerEngine::hijriDate(at, schedule, preferences))); };
    // One second before Maghrib the date is still 10 Ramadan and from Maghrib on it is 11. Just
    // after local midnight it is the civil day's 10 again.
    EXPECT_EQ(shown(maghrib - 1), day(1446, 9, 10));
    EXPECT_EQ(shown(maghrib), day(1446, 9, 11));
    EXPECT_EQ(shown(local(makkah, 2025, 3, 10, 0, 0, 1)), day(1446, 9, 10));

    // The adjustment moves the shown day by whole days. With -1 it is 9 before Maghrib and 10
    // after; with +2 at Maghrib it is 11 + 2 = 13.
    preferences.hijriAdjustment = -1;
    EXPECT_EQ(shown(maghrib - 1), day(1446, 9, 9));
    EXPECT_EQ(shown(maghrib), day(1446, 9, 10));
    preferences.hijriAdjustment = 2;
    EXPECT_EQ(shown(maghrib), day(1446, 9, 13));

    // The instant itself is the local noon of the day, moved by whole days.
    preferences.hijriAdjustment = 0;
    // Unadjusted and at Maghrib on 10 March, the instant returned is local noon of 11 March.
    EXPECT_EQ(localFields(makkah, PrayerEngine::hijriDate(maghrib, schedule, preferences)),
              (Heliq::DateComponents {2025, 3, 11, 12, 0, 0}));
}

TEST(HijriDate, ExtremeUncheckedAdjustmentsLeaveTheLocalNoon)
{
    AppPreferences preferences;
    const DailySchedule schedule = PrayerEngine::schedule(local(makkah, 2025, 3, 10), makkah, preferences);
    const Date noon = local(makkah, 2025, 3, 10, 12);
    // Adjustments at the int64 limits must not overflow. The result falls back to the local noon
    // of the schedule's own day, without even the after-Maghrib step.
    for (std::int64_t adjustment : {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
        preferences.hijriAdjustment = adjustment;
        EXPECT_EQ(PrayerEngine::hijriDate(schedule[Prayer::maghrib], schedule, preferences), noon);
        EXPECT_EQ(PrayerEngine::hijriDate(schedule[Prayer::fajr], schedule, preferences), noon);
    }
}

TEST(HijriDate, CivilCalendarIsReadWhenChosen)
{
    AppPreferences preferences;
    // Under the tabular civil calendar, 10 March 2025 is still in month 9 of 1446.
    preferences.hijriMethod = HijriMethod::civil;
    const DailySchedule schedule = PrayerEngine::schedule(local(makkah, 2025, 3, 10), makkah, preferences);
    const Heliq::DateComponents fields =
        hijriFields(makkah, preferences, PrayerEngine::hijriDate(local(makkah, 2025, 3, 10, 9), schedule, preferences));
    EXPECT_EQ(fields.year, 1446);
    EXPECT_EQ(fields.month, 9);
}

TEST(IsRamadan, ReadsTheUnadjustedMonthOfTheLocalNoon)
{
    AppPreferences preferences;
    preferences.hijriAdjustment = -2;
    // The -2 adjustment is set to show that isRamadan ignores it. The first second of 1 March and
    // the last minute of 29 March both count as Ramadan.
    EXPECT_TRUE(PrayerEngine::isRamadan(local(makkah, 2025, 3, 1, 0, 0, 1), makkah, preferences));
    EXPECT_TRUE(PrayerEngine::isRamadan(local(makkah, 2025, 3, 29, 23, 59), makkah, preferences));
    // Late on 29 Shaban, after Maghrib: the shown date has turned, Ramadan by this test has not.
    EXPECT_FALSE(PrayerEngine::isRamadan(local(makkah, 2025, 2, 28, 22), makkah, preferences));
    // 30 March is 1 Shawwal under Umm al-Qura, so it is outside Ramadan.
    EXPECT_FALSE(PrayerEngine::isRamadan(local(makkah, 2025, 3, 30, 6), makkah, preferences));
}

TEST(IsRamadan, ReadsTheChosenHijriCalendar)
{
    // The tabular calendar counts from 16 July 622 with 30-day odd months: 1 Ramadan 1446 is Julian day
    // 1948439.5 + 354 * 1445 + 530 leap days + 236 = 2460735.5, that is 1 March 2025, and Ramadan runs
    // to 30 March. Umm al-Qura ends it a day earlier.
    AppPreferences civil;
    // The two calendars disagree only on 30 March. Civil Ramadan 1446 has 30 days and Umm
    // al-Qura's has 29.
    civil.hijriMethod = HijriMethod::civil;
    const AppPreferences ummAlQura;
    EXPECT_TRUE(PrayerEngine::isRamadan(local(makkah, 2025, 3, 30, 9), makkah, civil));
    EXPECT_FALSE(PrayerEngine::isRamadan(local(makkah, 2025, 3, 30, 9), makkah, ummAlQura));

    // From 10 February, still Shaban, ramadan() lists the coming month: thirty rows from 1 to 30
    // March under the civil calendar.
    const std::vector<DailySchedule> days = PrayerEngine::ramadan(local(makkah, 2025, 2, 10), makkah, civil);
    ASSERT_EQ(days.size(), 30u);
    EXPECT_EQ(dayOf(localFields(makkah, days.front().day)), day(2025, 3, 1));
    EXPECT_EQ(dayOf(localFields(makkah, days.back().day)), day(2025, 3, 30));

    // The Hijri timetable of the same month follows the same calendar.
    EXPECT_EQ(PrayerEngine::month(local(makkah, 2025, 3, 15), makkah, civil, TimetableCalendar::hijri).size(), 30u);
}

// ---- Month lists ----

TEST(Month, LeapFebruaryGivesTwentyNineConsecutiveLocalMidnights)
{
    // Any instant inside the month selects it. 15:00 on 17 February yields all 29 days of leap
    // February, each row at local midnight with six events for the same place.
    const std::vector<DailySchedule> days =
        PrayerEngine::month(local(jakarta, 2024, 2, 17, 15), jakarta, AppPreferences {}, TimetableCalendar::gregorian);
    ASSERT_EQ(days.size(), 29u);
    for (std::size_t index = 0; index < days.size(); ++index) {
        EXPECT_EQ(localFields(jakarta, days[index].day), (Heliq::DateComponents {2024, 2, std::int64_t(index) + 1, 0, 0, 0}));
        EXPECT_EQ(days[index].events.size(), 6u);
        EXPECT_EQ(days[index].place, jakarta);
    }
}

TEST(Month, GregorianMonthAcrossAClockChange)
{
    // Berlin moves its clocks forward on 30 March 2025; the day is an hour shorter but still one row.
    const Place berlin = makePlace("Berlin", 52.52, 13.405, "Europe/Berlin");
    const std::vector<DailySchedule> days =
        PrayerEngine::month(local(berlin, 2025, 3, 31, 23, 59), berlin, AppPreferences {}, TimetableCalendar::gregorian);
    ASSERT_EQ(days.size(), 31u);
    // Rows are local midnights, so the gap from 30 to 31 March is 23 hours. A fixed step of 86400
    // s would land at 01:00 instead.
    EXPECT_EQ(days[29].day - days[28].day, 24 * 3600.0);
    EXPECT_EQ(days[30].day - days[29].day, 23 * 3600.0);
    EXPECT_EQ(localFields(berlin, days[30].day), (Heliq::DateComponents {2025, 3, 31, 0, 0, 0}));
}

TEST(Month, HijriMonthStartsOnTheDayTheAdjustedMonthBegins)
{
    AppPreferences preferences;
    const Date mid = local(makkah, 2025, 3, 15, 10);
    // Unadjusted, the Hijri list for mid-March is Umm al-Qura Ramadan 1446: 29 rows from 1 to 29
    // March.
    std::vector<DailySchedule> days = PrayerEngine::month(mid, makkah, preferences, TimetableCalendar::hijri);
    ASSERT_EQ(days.size(), 29u);
    EXPECT_EQ(dayOf(localFields(makkah, days.front().day)), day(2025, 3, 1));
    EXPECT_EQ(dayOf(localFields(makkah, days.back().day)), day(2025, 3, 29));

    // With +1 the user's Ramadan begins a day before the calendar's own.
    preferences.hijriAdjustment = 1;
    // With +1 every row moves a day earlier, so the list runs from 28 February to 28 March and
    // still has 29 rows.
    days = PrayerEngine::month(mid, makkah, preferences, TimetableCalendar::hijri);
    ASSERT_EQ(days.size(), 29u);
    EXPECT_EQ(dayOf(localFields(makkah, days.front().day)), day(2025, 2, 28));
    EXPECT_EQ(dayOf(localFields(makkah, days.back().day)), day(2025, 3, 28));

    // With -1 and on the evening of 29 Ramadan the shown date is still 29 Ramadan: the same month, a day later.
    preferences.hijriAdjustment = -1;
    // On 29 March after Maghrib, -1 keeps the shown date at 29 Ramadan. The month is still
    // Ramadan, but its rows now start a day later, on 2 March.
    days = PrayerEngine::month(local(makkah, 2025, 3, 29, 21), makkah, preferences, TimetableCalendar::hijri);
    ASSERT_EQ(days.size(), 29u);
    EXPECT_EQ(dayOf(localFields(makkah, days.front().day)), day(2025, 3, 2));

    // Without adjustment the same evening already shows 1 Shawwal: the list is Shawwal's.
    preferences.hijriAdjustment = 0;
    // Unadjusted, the same evening shows 1 Shawwal, so the list is Shawwal's and starts on 30
    // March.
    days = PrayerEngine::month(local(makkah, 2025, 3, 29, 21), makkah, preferences, TimetableCalendar::hijri);
    ASSERT_FALSE(days.empty());
    EXPECT_EQ(dayOf(localFields(makkah, days.front().day)), day(2025, 3, 30));
}

TEST(Month, ErrorsEndTheListWithoutPartialResults)
{
    // An unknown time zone name makes the place invalid input.
    const Place invalid = makePlace("Mars", 10, 10, "Mars/Olympus");
    EXPECT_EQ(errorOf([&] { PrayerEngine::month(local(jakarta, 2025, 1, 1), invalid, {}, TimetableCalendar::gregorian); }),
              PrayerError::invalidInput);
    AppPreferences preferences;
    // An adjustment of 3 is rejected as invalidInput for a Hijri list.
    preferences.hijriAdjustment = 3;
    EXPECT_EQ(errorOf([&] { PrayerEngine::month(local(jakarta, 2025, 1, 1), jakarta, preferences, TimetableCalendar::hijri); }),
              PrayerError::invalidInput);
    // A day's own error: an adjustment that turns Fajr past Sunrise on every day.
    preferences = AppPreferences {};
    // Fajr +60 and Sunrise -60 minutes put Fajr after Sunrise. Each day's schedule fails with
    // invalidSchedule, and the month call throws instead of returning the days built so far.
    preferences.adjustments = {{"fajr", 60}, {"sunrise", -60}};
    EXPECT_EQ(errorOf([&] { PrayerEngine::month(local(jakarta, 2025, 1, 1), jakarta, preferences, TimetableCalendar::gregorian); }),
              PrayerError::invalidSchedule);
    // A NaN instant cannot be placed in any month.
    const Date nan = Date::sinceReferenceDate(std::nan(""));
    EXPECT_EQ(errorOf([&] { PrayerEngine::month(nan, jakarta, {}, TimetableCalendar::gregorian); }), PrayerError::invalidInput);
}

// ---- Ramadan lists ----

TEST(Ramadan, ListsTheCurrentOrTheComingRamadan)
{
    const AppPreferences preferences;
    // Returns the local date of a list's first row together with the list's length.
    const auto firstAndCount = [&](Date date) {
        const std::vector<DailySchedule> days = PrayerEngine::ramadan(date, makkah, preferences);
        EXPECT_FALSE(days.empty());
        return std::pair {dayOf(localFields(makkah, days.front().day)), days.size()};
    };
    const auto ramadan1446 = std::pair {day(2025, 3, 1), std::size_t(29)};
    // From Shaban, on the first day, and late on the last day, ramadan() returns Ramadan 1446.
    // That includes the hour after Maghrib, when the shown date already reads Shawwal. From
    // Shawwal it returns next year's Ramadan, which starts 18 February 2026.
    EXPECT_EQ(firstAndCount(local(makkah, 2025, 2, 10)), ramadan1446);         // Shaban: the coming one
    EXPECT_EQ(firstAndCount(local(makkah, 2025, 3, 1, 0, 0, 1)), ramadan1446);  // its first day
    EXPECT_EQ(firstAndCount(local(makkah, 2025, 3, 29, 23)), ramadan1446);      // its last day, late evening
    EXPECT_EQ(firstAndCount(local(makkah, 2025, 4, 10)).first, day(2026, 2, 18));  // Shawwal: next year's

    const std::vector<DailySchedule> days = PrayerEngine::ramadan(local(makkah, 2025, 3, 15), makkah, preferences);
    for (std::size_t index = 1; index < days.size(); ++index) {
        // Consecutive rows in Makkah's zone are expected to be exactly one day of seconds apart.
        EXPECT_EQ(days[index].day - days[index - 1].day, 86400.0);
    }
}

TEST(Ramadan, IgnoresTheUserAdjustmentAndRejectsInvalidInput)
{
    AppPreferences preferences;
    preferences.hijriAdjustment = 2;
    // The +2 adjustment does not move the list, which still starts on the calendar's own 1 March.
    const std::vector<DailySchedule> days = PrayerEngine::ramadan(local(makkah, 2025, 2, 28, 12), makkah, preferences);
    ASSERT_FALSE(days.empty());
    EXPECT_EQ(dayOf(localFields(makkah, days.front().day)), day(2025, 3, 1));

    preferences.hijriAdjustment = -3;
    // -3 is still rejected even though ramadan() ignores the adjustment. An empty place name is
    // invalid input too.
    EXPECT_EQ(errorOf([&] { PrayerEngine::ramadan(local(makkah, 2025, 2, 28), makkah, preferences); }),
              PrayerError::invalidInput);
    EXPECT_EQ(errorOf([&] { PrayerEngine::ramadan(local(makkah, 2025, 2, 28), makePlace("", 0, 0, "UTC"), {}); }),
              PrayerError::invalidInput);
}

// ---- Next prayer ----

TEST(NextPrayer, LooksStrictlyAheadAndSkipsSunrise)
{
    const AppPreferences preferences;
    const DailySchedule today = PrayerEngine::schedule(local(jakarta, 2025, 3, 20), jakarta, preferences);
    const DailySchedule tomorrow = PrayerEngine::schedule(local(jakarta, 2025, 3, 21), jakarta, preferences);
    // value() makes an empty result fail the test.
    const auto next = [&](Date at) { return PrayerEngine::nextPrayer(at, jakarta, preferences).value(); };

    EXPECT_EQ(next(local(jakarta, 2025, 3, 20, 0, 5)), (PrayerEvent {Prayer::fajr, today[Prayer::fajr]}));
    // An instant equal to a start counts as passed, so at Fajr itself the next prayer is Dhuhr.
    EXPECT_EQ(next(today[Prayer::fajr]), (PrayerEvent {Prayer::dhuhr, today[Prayer::dhuhr]}));
    // Sunrise is never returned: just before it, the next prayer is already Dhuhr.
    EXPECT_EQ(next(today[Prayer::sunrise] - 1), (PrayerEvent {Prayer::dhuhr, today[Prayer::dhuhr]}));
    EXPECT_EQ(next(today[Prayer::dhuhr]), (PrayerEvent {Prayer::asr, today[Prayer::asr]}));
    EXPECT_EQ(next(today[Prayer::isha] - 1), (PrayerEvent {Prayer::isha, today[Prayer::isha]}));
    // From Isha onward the search moves on to tomorrow's Fajr.
    EXPECT_EQ(next(today[Prayer::isha]), (PrayerEvent {Prayer::fajr, tomorrow[Prayer::fajr]}));
    EXPECT_EQ(next(local(jakarta, 2025, 3, 20, 23, 59, 59)), (PrayerEvent {Prayer::fajr, tomorrow[Prayer::fajr]}));
}

TEST(NextPrayer, ThrowsTheScheduleError)
{
    // Latitude 91 is out of range, so nextPrayer fails with invalidInput before any prayer is
    // chosen.
    const Place invalid = makePlace("Nowhere", 91, 0, "UTC");
    EXPECT_EQ(errorOf([&] { PrayerEngine::nextPrayer(Date::since1970(1.75e9), invalid, {}); }), PrayerError::invalidInput);
    AppPreferences preferences;
    // Maghrib +60 and Isha -60 minutes put Isha before Maghrib, so the schedule error comes
    // through as invalidSchedule.
    preferences.adjustments = {{"maghrib", 60}, {"isha", -60}};
    EXPECT_EQ(errorOf([&] { PrayerEngine::nextPrayer(Date::since1970(1.75e9), makkah, preferences); }),
              PrayerError::invalidSchedule);
}

// Where each day of a polar season takes its own fallback latitude, a day's Fajr can come before the
// previous day's Isha. Stepping the clock by minutes through such a week, the next prayer is always the
// earliest start still ahead among all of the days' starts: none skipped, never back in time.
TEST(NextPrayer, OverlappingPolarDaysAreShownInTimeOrder)
{
    // At 78 N the year has polar seasons in which days carry usedPolarFallback.
    const Place svalbard = makePlace("Longyearbyen", 78.0, 15.6, "Arctic/Longyearbyen");
    const AppPreferences preferences;
    const auto scheduleOf = [&](Date day) { return PrayerEngine::schedule(day, svalbard, preferences); };

    // The first day of the year whose Isha comes after the next day's Fajr.
    std::optional<Date> overlap;
    // Scans 2025 day by day for the first day whose Isha falls after the next day's Fajr. Both of
    // those days must be marked as fallback days.
    for (std::int64_t d = 0; d < 365 && !overlap; ++d) {
        const Date day = PrayerEngine::calendar(svalbard).addingDays(d, local(svalbard, 2025, 1, 1)).value();
        const DailySchedule today = scheduleOf(day);
        const DailySchedule tomorrow = scheduleOf(PrayerEngine::calendar(svalbard).addingDays(1, day).value());
        if (tomorrow[Prayer::fajr] < today[Prayer::isha]) {
            EXPECT_TRUE(today.usedPolarFallback && tomorrow.usedPolarFallback) << "the \"Polar estimate\" days";
            overlap = day;
        }
    }
    ASSERT_TRUE(overlap) << "no overlapping days at 78 N: the fixture no longer shows the case";

    // Every start of the days around the week, in time order.
    const platform::Calendar calendar = PrayerEngine::calendar(svalbard);
    std::vector<PrayerEvent> starts;
    // Starts are collected from three days before the overlap to nine after, more than the scanned
    // range, so a start ahead always exists. Sunrise is left out because nextPrayer never returns
    // it.
    for (std::int64_t d = -3; d <= 9; ++d) {
        for (const PrayerEvent& event : scheduleOf(calendar.addingDays(d, *overlap).value()).events) {
            if (event.prayer != Prayer::sunrise) {
                starts.push_back(event);
            }
        }
    }
    // stable_sort keeps a day's own order where two starts share a time.
    std::stable_sort(starts.begin(), starts.end(), [](const PrayerEvent& a, const PrayerEvent& b) { return a.date < b.date; });

    const Date begin = calendar.addingDays(-1, *overlap).value();
    const Date end = calendar.addingDays(6, *overlap).value();
    std::optional<PrayerEvent> previous;
    // Each minute from the day before the overlap to six days after, the expected answer is the
    // first collected start strictly after now, found with upper_bound. Only dates are compared,
    // so starts at the same time in either order still pass.
    for (Date now = begin; now < end; now = now + 60) {
        const std::optional<PrayerEvent> next = PrayerEngine::nextPrayer(now, svalbard, preferences);
        ASSERT_TRUE(next);
        const auto expected = std::upper_bound(starts.begin(), starts.end(), now,
                                               [](Date at, const PrayerEvent& event) { return at < event.date; });
        ASSERT_NE(expected, starts.end());
        ASSERT_EQ(next->date, expected->date) << "at " << now.secondsSince1970() << " the next start is "
                                              << rawValue(expected->prayer) << ", not " << rawValue(next->prayer);
        if (previous) {
            // Successive answers must never move back in time, even where days overlap.
            ASSERT_GE(next->date, previous->date) << "the next prayer went back in time";
        }
        previous = next;
    }
}

// ---- Qibla ----

TEST(Qibla, BearingOfAValidPlace)
{
    // From Jakarta the Kaaba lies a little north of west.
    EXPECT_NEAR(PrayerEngine::qibla(jakarta), 295.15, 0.01);
    // From Makkah, close to the target, the bearing must still fall in [0, 360).
    const double fromMakkah = PrayerEngine::qibla(makkah);
    EXPECT_GE(fromMakkah, 0.0);
    EXPECT_LT(fromMakkah, 360.0);
    // Latitude 91 and NaN latitude are thrown as invalidInput, unlike the Heliq Qibla, which
    // returns NaN for non-finite input.
    EXPECT_EQ(errorOf([] { PrayerEngine::qibla(makePlace("Beyond", 91, 0, "UTC")); }), PrayerError::invalidInput);
    EXPECT_EQ(errorOf([] { PrayerEngine::qibla(makePlace("Nowhere", std::nan(""), 0, "UTC")); }), PrayerError::invalidInput);
}
