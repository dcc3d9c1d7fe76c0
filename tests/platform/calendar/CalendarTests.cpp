#include "platform/calendar/Calendar.hpp"

#include "tests/platform/calendar/TestInstants.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

using calendar_test::utc;
using calendar_test::zone;
using Heliq::Date;
using Heliq::DateComponents;
using platform::Calendar;
using platform::CalendarKind;
using platform::RepeatedTimePolicy;
using platform::TimeZone;

namespace {

Calendar gregorian(const char* identifier) { return Calendar::gregorian(zone(identifier)); }

DateComponents ymd(std::int64_t y, std::int64_t m, std::int64_t d)
{
    DateComponents c;
    c.year = y;
    c.month = m;
    c.day = d;
    return c;
}

DateComponents wall(std::int64_t y, std::int64_t m, std::int64_t d, std::int64_t hour, std::int64_t minute,
                    std::int64_t second = 0)
{
    DateComponents c = ymd(y, m, d);
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    return c;
}

// A spring-forward day and a fall-back day of a zone, with the UTC instants a wall time maps to.
struct ClockChange {
    const char* zone;
    DateComponents skipped;        // a wall time inside the spring-forward gap
    Date skippedShifted;           // that wall time read with the winter offset
    Date gapEnd;                   // the first instant after the gap
    DateComponents repeated;       // a wall time inside the repeated hour
    Date firstOccurrence;
    Date secondOccurrence;
};

const ClockChange clockChanges[] = {
    {"Europe/Berlin", wall(2025, 3, 30, 2, 30), utc(2025, 3, 30, 1, 30), utc(2025, 3, 30, 1, 0),
     wall(2025, 10, 26, 2, 30), utc(2025, 10, 26, 0, 30), utc(2025, 10, 26, 1, 30)},
    {"America/New_York", wall(2025, 3, 9, 2, 30), utc(2025, 3, 9, 7, 30), utc(2025, 3, 9, 7, 0),
     wall(2025, 11, 2, 1, 30), utc(2025, 11, 2, 5, 30), utc(2025, 11, 2, 6, 30)},
};

} // namespace

TEST(Calendar, ConversionAtSkippedAndRepeatedWallTimes)
{
    for (const ClockChange& c : clockChanges) {
        SCOPED_TRACE(c.zone);
        const Calendar cal = gregorian(c.zone);
        // Lenient conversion: a skipped wall time moves forward by the gap, a repeated one is the first.
        EXPECT_EQ(cal.date(c.skipped), c.skippedShifted);
        EXPECT_EQ(cal.date(c.repeated), c.firstOccurrence);

        // Both occurrences of the repeated wall time read back as that wall time.
        for (Date d : {c.firstOccurrence, c.secondOccurrence}) {
            auto fields = cal.components(d);
            ASSERT_TRUE(fields);
            EXPECT_EQ(fields->hour, c.repeated.hour);
            EXPECT_EQ(fields->minute, c.repeated.minute);
            EXPECT_EQ(fields->day, c.repeated.day);
        }
        // The gap's first instant shows the hour after the gap.
        auto afterGap = cal.components(c.gapEnd);
        ASSERT_TRUE(afterGap);
        EXPECT_EQ(*afterGap->hour, *c.skipped.hour + 1);
        EXPECT_EQ(afterGap->minute, 0);
    }
}

TEST(Calendar, NextDateWithStrictMatchingAndRepeatedTimePolicy)
{
    for (const ClockChange& c : clockChanges) {
        SCOPED_TRACE(c.zone);
        const Calendar cal = gregorian(c.zone);
        const Date dayBefore = c.firstOccurrence - 93600;
        EXPECT_EQ(cal.nextDate(dayBefore, c.repeated, RepeatedTimePolicy::first), c.firstOccurrence);
        EXPECT_EQ(cal.nextDate(dayBefore, c.repeated, RepeatedTimePolicy::last), c.secondOccurrence);
        // The wall time the clocks skip never matches strictly.
        EXPECT_FALSE(cal.nextDate(c.skippedShifted - 93600, c.skipped, RepeatedTimePolicy::first));
        EXPECT_FALSE(cal.nextDate(c.skippedShifted - 93600, c.skipped, RepeatedTimePolicy::last));
        // Strictly after: an instant that matches exactly is not its own next date.
        EXPECT_FALSE(cal.nextDate(c.secondOccurrence, c.repeated, RepeatedTimePolicy::last));
    }

    const Calendar berlin = gregorian("Europe/Berlin");
    DateComponents halfPastTwo;
    halfPastTwo.hour = 2;
    halfPastTwo.minute = 30;
    // Without a date the search goes on past the skipped day to the next one that has 02:30.
    EXPECT_EQ(berlin.nextDate(utc(2025, 3, 29, 12), halfPastTwo, RepeatedTimePolicy::first), utc(2025, 3, 31, 0, 30));
    // Finer fields than the finest given one count as their lowest value.
    DateComponents fifteenth;
    fifteenth.day = 15;
    EXPECT_EQ(berlin.nextDate(utc(2025, 1, 20), fifteenth, RepeatedTimePolicy::first), utc(2025, 2, 14, 23));
    // A day that no month has, or no field at all, matches nothing.
    EXPECT_FALSE(berlin.nextDate(utc(2025, 1, 1), ymd(2025, 2, 30), RepeatedTimePolicy::first));
    DateComponents feb30;
    feb30.month = 2;
    feb30.day = 30;
    EXPECT_FALSE(berlin.nextDate(utc(2025, 1, 1), feb30, RepeatedTimePolicy::first));
    EXPECT_FALSE(berlin.nextDate(utc(2025, 1, 1), DateComponents{}, RepeatedTimePolicy::first));
    DateComponents leapDay;
    leapDay.month = 2;
    leapDay.day = 29;
    EXPECT_EQ(berlin.nextDate(utc(2025, 1, 1), leapDay, RepeatedTimePolicy::first), utc(2028, 2, 28, 23));
    EXPECT_FALSE(berlin.nextDate(utc(2025, 1, 1), wall(2024, 5, 1, 12, 0), RepeatedTimePolicy::first));
    EXPECT_FALSE(berlin.nextDate(utc(2025, 1, 1), wall(2025, 5, 1, 24, 0), RepeatedTimePolicy::first));
}

TEST(Calendar, StartOfDayAndNoonAroundClockChanges)
{
    struct Case {
        const char* zone;
        Date instant;
        Date startOfDay;
        Date noon;
    };
    const Case cases[] = {
        {"Europe/Berlin", utc(2025, 3, 30, 20), utc(2025, 3, 29, 23), utc(2025, 3, 30, 10)},
        {"Europe/Berlin", utc(2025, 10, 26, 22, 59), utc(2025, 10, 25, 22), utc(2025, 10, 26, 11)},
        {"America/New_York", utc(2025, 11, 2, 4, 59), utc(2025, 11, 2, 4), utc(2025, 11, 2, 17)},
        // Midnight skipped: the day starts at 01:00, when the clocks jump.
        {"America/Sao_Paulo", utc(2018, 11, 4, 15), utc(2018, 11, 4, 3), utc(2018, 11, 4, 14)},
        {"Asia/Jakarta", utc(2025, 3, 1, 16, 59), utc(2025, 2, 28, 17), utc(2025, 3, 1, 5)},
        {"Pacific/Kiritimati", utc(2025, 3, 1, 9, 59), utc(2025, 2, 28, 10), utc(2025, 2, 28, 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const Calendar cal = gregorian(c.zone);
        EXPECT_EQ(cal.startOfDay(c.instant), c.startOfDay);
        EXPECT_EQ(cal.noon(c.instant), c.noon);
    }
    EXPECT_EQ(Calendar::gregorianGMT().noon(utc(2025, 3, 1, 23, 59, 59) + 0.5), utc(2025, 3, 1, 12));
}

TEST(Calendar, LenientConversionCarriesIntoNeighbouringFields)
{
    struct Case {
        DateComponents fields;
        Date expected;
    };
    const Case cases[] = {
        {wall(2025, 3, 2, -3, 0), utc(2025, 3, 1, 21)},
        {wall(2025, 3, 1, 10, 60), utc(2025, 3, 1, 11)},
        {wall(2025, 3, 1, 24, 0), utc(2025, 3, 2)},
        {wall(2025, 3, 1, 0, 0, -1), utc(2025, 2, 28, 23, 59, 59)},
        {wall(2025, 3, 1, 47, 125, 61), utc(2025, 3, 3, 1, 6, 1)},
        {ymd(2025, 13, 1), utc(2026, 1, 1)},
        {ymd(2025, 0, 1), utc(2024, 12, 1)},
        {ymd(2025, -11, 1), utc(2024, 1, 1)},
        {ymd(2025, 3, 0), utc(2025, 2, 28)},
        {ymd(2024, 2, 30), utc(2024, 3, 1)},
        {ymd(2025, 1, 366), utc(2026, 1, 1)},
        {DateComponents{}, utc(1, 1, 1)},
    };
    const Calendar gmt = Calendar::gregorianGMT();
    for (const Case& c : cases) EXPECT_EQ(gmt.date(c.fields), c.expected) << c.fields.hour.value_or(0);

    // In a zone the carried wall time is local.
    EXPECT_EQ(gregorian("Asia/Jakarta").date(wall(2025, 3, 2, -3, 0)), utc(2025, 3, 1, 14));
}

TEST(Calendar, ComponentsOfAnInstant)
{
    auto c = gregorian("Asia/Jakarta").components(utc(2025, 2, 28, 17, 0, 5) + 0.75);
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, wall(2025, 3, 1, 0, 0, 5));
    auto old = Calendar::gregorianGMT().components(utc(1000, 2, 29));
    ASSERT_TRUE(old); // proleptic: 1000 is not a leap year, so "29 February" is 1 March
    EXPECT_EQ(*old, wall(1000, 3, 1, 0, 0, 0));
    auto bc = Calendar::gregorianGMT().components(Date::since1970(-62167219200.0 - 1)); // 0000-01-01 minus 1 s
    ASSERT_TRUE(bc);
    EXPECT_EQ(*bc, wall(-1, 12, 31, 23, 59, 59));
}

TEST(Calendar, AddingDaysAndMonthsKeepsTheWallTime)
{
    const Calendar berlin = gregorian("Europe/Berlin");
    // Across the spring change 12:00 stays 12:00, though only 23 hours pass.
    EXPECT_EQ(berlin.addingDays(1, utc(2025, 3, 29, 11)), utc(2025, 3, 30, 10));
    EXPECT_EQ(berlin.addingDays(-1, utc(2025, 3, 30, 10)), utc(2025, 3, 29, 11));
    // Landing in the gap moves forward by the gap.
    EXPECT_EQ(berlin.addingDays(1, utc(2025, 3, 29, 1, 30)), utc(2025, 3, 30, 1, 30));
    // Zero days changes nothing, also in the second pass of a repeated hour; fractions survive.
    EXPECT_EQ(berlin.addingDays(0, utc(2025, 10, 26, 1, 30)), utc(2025, 10, 26, 1, 30));
    EXPECT_EQ(berlin.addingDays(2, utc(2025, 3, 1, 0, 0, 1) + 0.25), utc(2025, 3, 3, 0, 0, 1) + 0.25);

    const Calendar gmt = Calendar::gregorianGMT();
    EXPECT_EQ(gmt.addingMonths(1, utc(2024, 1, 31, 8)), utc(2024, 2, 29, 8));
    EXPECT_EQ(gmt.addingMonths(13, utc(2024, 1, 31, 8)), utc(2025, 2, 28, 8));
    EXPECT_EQ(gmt.addingMonths(-1, utc(2025, 3, 31)), utc(2025, 2, 28));
    EXPECT_EQ(gmt.addingMonths(-24, utc(2025, 3, 31)), utc(2023, 3, 31));
    EXPECT_EQ(berlin.addingMonths(1, utc(2025, 3, 15, 11)), utc(2025, 4, 15, 10));
}

TEST(Calendar, WholeDaysAreCountedOnTheWallClock)
{
    const Calendar berlin = gregorian("Europe/Berlin");
    EXPECT_EQ(berlin.wholeDays(utc(2025, 3, 29, 11), utc(2025, 3, 30, 10)), 1);  // 23 hours, one day
    EXPECT_EQ(berlin.wholeDays(utc(2025, 3, 29, 11), utc(2025, 3, 30, 9, 59)), 0);
    EXPECT_EQ(berlin.wholeDays(utc(2025, 3, 30, 10), utc(2025, 3, 29, 11)), -1);
    EXPECT_EQ(berlin.wholeDays(utc(2024, 3, 1), utc(2025, 3, 1)), 365);
    EXPECT_EQ(berlin.wholeDays(utc(2025, 1, 1), utc(2025, 1, 1)), 0);
}

TEST(Calendar, OrdinalDayMonthIntervalAndDayRange)
{
    const Calendar gmt = Calendar::gregorianGMT();
    EXPECT_EQ(gmt.ordinalDayInYear(utc(2024, 12, 31, 23)), 366);
    EXPECT_EQ(gmt.ordinalDayInYear(utc(2025, 3, 1)), 60);
    EXPECT_EQ(gmt.ordinalDayInYear(utc(2025, 1, 1)), 1);

    auto feb = gmt.monthInterval(utc(2024, 2, 10, 5));
    ASSERT_TRUE(feb);
    EXPECT_EQ(feb->start, utc(2024, 2, 1));
    EXPECT_EQ(feb->duration, 29 * 86400.0);
    EXPECT_EQ(gmt.dayRangeOfMonth(utc(2024, 2, 10)), (platform::DayRange{1, 29}));
    EXPECT_EQ(gmt.dayRangeOfMonth(utc(2023, 2, 10)), (platform::DayRange{1, 28}));

    // March in Berlin is an hour short and starts at local midnight.
    auto march = gregorian("Europe/Berlin").monthInterval(utc(2025, 3, 31, 21, 59));
    ASSERT_TRUE(march);
    EXPECT_EQ(march->start, utc(2025, 2, 28, 23));
    EXPECT_EQ(march->end(), utc(2025, 3, 31, 22));
}

// 1 Ramadan 1446 fell on 1 March 2025 in both calendars; Umm al-Qura gave the month 29 days
// (Eid on 30 March), the tabular civil calendar always gives Ramadan 30.
TEST(Calendar, IslamicCalendarsOnKnownDays)
{
    const Calendar ummAlQura(CalendarKind::islamicUmmAlQura, zone("Asia/Riyadh"));
    const Calendar civil(CalendarKind::islamicCivil, zone("Asia/Riyadh"));
    struct Case {
        const Calendar* calendar;
        Date instant;
        DateComponents expected;
    };
    const Case cases[] = {
        {&ummAlQura, utc(2025, 3, 1, 9), ymd(1446, 9, 1)},
        {&ummAlQura, utc(2025, 2, 28, 21), ymd(1446, 9, 1)},     // local midnight in Riyadh
        {&ummAlQura, utc(2025, 2, 28, 20, 59), ymd(1446, 8, 29)},
        {&ummAlQura, utc(2025, 3, 30, 9), ymd(1446, 10, 1)},
        {&ummAlQura, utc(2024, 7, 7, 9), ymd(1446, 1, 1)},
        {&civil, utc(2025, 3, 1, 9), ymd(1446, 9, 1)},
        {&civil, utc(2025, 3, 30, 9), ymd(1446, 9, 30)},
        {&civil, utc(2025, 3, 31, 9), ymd(1446, 10, 1)},
        {&civil, utc(2024, 7, 8, 9), ymd(1446, 1, 1)},
    };
    for (const Case& c : cases) {
        auto fields = c.calendar->components(c.instant);
        ASSERT_TRUE(fields);
        EXPECT_EQ(fields->year, c.expected.year);
        EXPECT_EQ(fields->month, c.expected.month);
        EXPECT_EQ(fields->day, c.expected.day) << (c.instant - Date());
    }

    EXPECT_EQ(ummAlQura.date(ymd(1446, 9, 1)), utc(2025, 2, 28, 21));
    EXPECT_EQ(ummAlQura.date(ymd(1446, 9, 30)), utc(2025, 3, 29, 21)); // carries into Shawwal
    EXPECT_EQ(ummAlQura.date(ymd(1445, 21, 1)), utc(2025, 2, 28, 21));
    EXPECT_EQ(ummAlQura.dayRangeOfMonth(utc(2025, 3, 10)), (platform::DayRange{1, 29}));
    EXPECT_EQ(civil.dayRangeOfMonth(utc(2025, 3, 10)), (platform::DayRange{1, 30}));
    auto ramadan = ummAlQura.monthInterval(utc(2025, 3, 10));
    ASSERT_TRUE(ramadan);
    EXPECT_EQ(ramadan->start, utc(2025, 2, 28, 21));
    EXPECT_EQ(ramadan->end(), utc(2025, 3, 29, 21));
    EXPECT_EQ(ummAlQura.ordinalDayInYear(utc(2024, 7, 7, 9)), 1);

    DateComponents firstOfRamadan;
    firstOfRamadan.month = 9;
    firstOfRamadan.day = 1;
    EXPECT_EQ(ummAlQura.nextDate(utc(2025, 1, 1), firstOfRamadan, RepeatedTimePolicy::first), utc(2025, 2, 28, 21));
    EXPECT_EQ(ummAlQura.addingMonths(1, utc(2025, 3, 29, 9)), utc(2025, 4, 27, 9)); // 29 Ramadan -> 29 Shawwal

    // The Hijri day turns at local midnight of the calendar's zone.
    const Calendar jakarta(CalendarKind::islamicUmmAlQura, zone("Asia/Jakarta"));
    EXPECT_EQ(jakarta.components(utc(2025, 2, 28, 17))->day, 1);
    EXPECT_EQ(jakarta.components(utc(2025, 2, 28, 16, 59))->day, 29);
}

TEST(Calendar, BadInputGivesNoAnswer)
{
    const Calendar berlin = gregorian("Europe/Berlin");
    const Calendar hijri(CalendarKind::islamicCivil, zone("Europe/Berlin"));
    const double max = std::numeric_limits<double>::max();
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -max, 1e13}) {
        const Date d = Date::sinceReferenceDate(bad);
        for (const Calendar* cal : {&berlin, &hijri}) {
            EXPECT_FALSE(cal->startOfDay(d));
            EXPECT_FALSE(cal->components(d));
            EXPECT_FALSE(cal->addingDays(1, d));
            EXPECT_FALSE(cal->addingMonths(1, d));
            EXPECT_FALSE(cal->wholeDays(d, utc(2025, 1, 1)));
            EXPECT_FALSE(cal->ordinalDayInYear(d));
            EXPECT_FALSE(cal->monthInterval(d));
            EXPECT_FALSE(cal->dayRangeOfMonth(d));
            EXPECT_FALSE(cal->noon(d));
            EXPECT_FALSE(cal->nextDate(d, wall(2025, 1, 1, 0, 0), RepeatedTimePolicy::first));
        }
    }
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    const std::int64_t tiny = std::numeric_limits<std::int64_t>::min();
    for (const Calendar* cal : {&berlin, &hijri}) {
        EXPECT_FALSE(cal->date(ymd(huge, 1, 1)));
        EXPECT_FALSE(cal->date(ymd(999999, 1, 1)));
        EXPECT_FALSE(cal->date(ymd(-999999, 1, 1)));
        EXPECT_FALSE(cal->date(ymd(2025, huge, 1)));
        EXPECT_FALSE(cal->date(ymd(2025, tiny, tiny)));
        EXPECT_FALSE(cal->date(wall(2025, 1, 1, huge, huge, huge)));
        EXPECT_FALSE(cal->date(wall(2025, 1, 1, tiny, 0, 0)));
        EXPECT_FALSE(cal->addingDays(huge, utc(2025, 1, 1)));
        EXPECT_FALSE(cal->addingDays(tiny, utc(2025, 1, 1)));
        EXPECT_FALSE(cal->addingMonths(huge, utc(2025, 1, 1)));
        EXPECT_FALSE(cal->addingMonths(tiny, utc(2025, 1, 1)));
        EXPECT_FALSE(cal->nextDate(utc(2025, 1, 1), ymd(huge, 1, 1), RepeatedTimePolicy::first));
        EXPECT_FALSE(cal->nextDate(utc(2025, 1, 1), wall(2025, 1, 1, tiny, 0), RepeatedTimePolicy::last));
    }
}

// The Hijri dates are looked up in tables of month starts; they must agree with ICU's own reading of
// every day, across the span of the Umm al-Qura tables and well beyond it.
TEST(Calendar, IslamicDatesAgreeWithIcuDayByDay)
{
    for (CalendarKind kind : {CalendarKind::islamicUmmAlQura, CalendarKind::islamicCivil}) {
        const bool ummAlQura = kind == CalendarKind::islamicUmmAlQura;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> reference(icu::Calendar::createInstance(
            icu::TimeZone::getGMT()->clone(),
            icu::Locale(ummAlQura ? "en@calendar=islamic-umalqura" : "en@calendar=islamic-civil"), status));
        ASSERT_TRUE(U_SUCCESS(status));
        const Calendar calendar(kind, TimeZone::gmt());
        // 1800 to 2250, every third day, and a stretch far outside the tables.
        std::vector<std::int64_t> days;
        for (std::int64_t day = -62091; day < 102000; day += 3) days.push_back(day);
        for (std::int64_t day = -800000; day < -799000; ++day) days.push_back(day);
        for (std::int64_t day : days) {
            reference->setTime(static_cast<double>(day) * 86400000.0, status);
            const auto fields = calendar.components(Date::since1970(static_cast<double>(day) * 86400.0 + 43200.0));
            ASSERT_TRUE(fields) << day;
            ASSERT_EQ(*fields->year, reference->get(UCAL_EXTENDED_YEAR, status)) << day;
            ASSERT_EQ(*fields->month, reference->get(UCAL_MONTH, status) + 1) << day;
            ASSERT_EQ(*fields->day, reference->get(UCAL_DATE, status)) << day;
        }
        ASSERT_TRUE(U_SUCCESS(status));
    }
}
