/*
 * Tests the UTC Gregorian calendar that turns DateComponents into Date instants and back. The
 * tests cover fixed epochs, lenient carrying of out-of-range fields into their neighbours, and
 * fractional seconds dropped toward the past. They also cover a four-century round trip of every
 * midnight with day-of-year counts, and adding whole days. Input beyond the representable range
 * must give an empty optional rather than a wrapped value. Every test uses the one calendar
 * instance bound at namespace scope.
 */
#include "Heliq/DateUtilities/UTCGregorianCalendar.hpp"
#include "tests/Heliq/HeliqTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace Heliq;
using HeliqTest::iso;
using HeliqTest::time;

namespace {

const UTCGregorianCalendar& calendar = utcGregorianCalendar();

TEST(UTCGregorianCalendar, KnownInstants)
{
    // 2001-01-01 is the zero of sinceReferenceDate and 1970-01-01 the zero of since1970, so these
    // two lines pin both epochs against the calendar.
    EXPECT_EQ(calendar.date(HeliqTest::day(2001, 1, 1)), Date::sinceReferenceDate(0));
    EXPECT_EQ(calendar.date(HeliqTest::day(1970, 1, 1)), Date::since1970(0));
    // 2024-06-21T03:43:11Z is 1718941391 seconds after 1970 (checked with `date -u -d @1718941391`).
    EXPECT_EQ(calendar.date(time(2024, 6, 21, 3, 43, 11)), Date::since1970(1718941391));
    // Proleptic before 1582: 1 January of year 1 is 719162 days before 1970.
    EXPECT_EQ(calendar.date(HeliqTest::day(1, 1, 1)), Date::since1970(-719162.0 * 86400));
}

// One parameter row: name becomes the generated test's suffix, components holds the possibly
// out-of-range fields, and expected holds the ISO text after carrying.
struct Lenient {
    const char* name;
    DateComponents components;
    const char* expected;
};

class UTCGregorianCalendarLenient : public testing::TestWithParam<Lenient> {};

TEST_P(UTCGregorianCalendarLenient, CarriesOutOfRangeFieldsIntoTheirNeighbours)
{
    // Each expected string shows an overflow carried into the next larger field. For example, hour
    // -3 on 1 March 2024 goes back into the leap day, 29 February at 21:30. Month 0 of 2024
    // becomes December 2023.
    EXPECT_EQ(iso(GetParam().components), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, UTCGregorianCalendarLenient,
    testing::Values(Lenient{"negativeHour", time(2024, 3, 1, -3, 30, 0), "2024-02-29T21:30:00Z"},
                    Lenient{"hourPastMidnight", time(2024, 12, 31, 26, 0, 0), "2025-01-01T02:00:00Z"},
                    Lenient{"minuteSixty", time(2024, 6, 21, 23, 60, 0), "2024-06-22T00:00:00Z"},
                    Lenient{"secondsCarry", time(2023, 12, 31, 23, 59, 60), "2024-01-01T00:00:00Z"},
                    Lenient{"negativeSecond", time(2024, 1, 1, 0, 0, -1), "2023-12-31T23:59:59Z"},
                    Lenient{"monthThirteen", HeliqTest::day(2023, 13, 1), "2024-01-01T00:00:00Z"},
                    Lenient{"monthZero", HeliqTest::day(2024, 0, 15), "2023-12-15T00:00:00Z"},
                    Lenient{"monthMinusTwelve", HeliqTest::day(2024, -12, 1), "2022-12-01T00:00:00Z"},
                    Lenient{"dayZero", HeliqTest::day(2024, 3, 0), "2024-02-29T00:00:00Z"},
                    Lenient{"dayOfYear", HeliqTest::day(2024, 1, 366), "2024-12-31T00:00:00Z"},
                    Lenient{"centuryNotLeap", HeliqTest::day(1900, 2, 29), "1900-03-01T00:00:00Z"},
                    Lenient{"fourCenturyLeap", HeliqTest::day(2000, 2, 29), "2000-02-29T00:00:00Z"},
                    Lenient{"missingFields", DateComponents{}, "0001-01-01T00:00:00Z"}),
    [](const testing::TestParamInfo<Lenient>& info) { return std::string(info.param.name); });

TEST(UTCGregorianCalendar, ComponentsOfInstants)
{
    // 59.999 seconds must come back as 59, so this conversion truncates; rounding would carry into
    // 2024-03-01.
    const auto c = calendar.dateComponents(HeliqTest::utc(2024, 2, 29, 23, 59, 59.999));
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, time(2024, 2, 29, 23, 59, 59)); // the fraction is dropped, not rounded

    // Before 1970 and before 2001 the fraction still goes toward the past.
    EXPECT_EQ(iso(Date::sinceReferenceDate(-0.5)), "2000-12-31T23:59:59Z");
    // Together with the -0.5 case, fractions before an epoch go down to the earlier whole second,
    // so -1 s since 1970 is the last second of 1969.
    EXPECT_EQ(iso(Date::since1970(-1)), "1969-12-31T23:59:59Z");
    // A year before 1 is printed with its sign. 1 March of year -1 must still convert to an
    // instant.
    EXPECT_EQ(iso(calendar.date(HeliqTest::day(-1, 3, 1)).value()), "-001-03-01T00:00:00Z");
}

TEST(UTCGregorianCalendar, RoundTripsEveryDayAcrossFourCenturies)
{
    // 400 years hold every kind of leap rule once; every midnight must come back unchanged.
    Date t = *calendar.date(HeliqTest::day(1800, 1, 1));
    // The expected ordinal restarts at 1 whenever the converted year changes. This derives each
    // day-of-year without a table, and 366 can only be reached in a leap year.
    std::int64_t expectedOrdinal = 1;
    std::int64_t year = 1800;
    // 146097 is the number of days in 400 Gregorian years, so the loop visits every midnight from
    // 1800-01-01 up to, but not including, 2200-01-01.
    for (int i = 0; i < 146097; ++i) {
        const auto c = calendar.dateComponents(t);
        ASSERT_TRUE(c);
        ASSERT_EQ(calendar.date(*c), t);
        if (*c->year != year) {
            year = *c->year;
            expectedOrdinal = 1;
        }
        ASSERT_EQ(calendar.ordinalDayOfYear(t), expectedOrdinal) << iso(t);
        ++expectedOrdinal;
        t = *calendar.dateByAddingDays(t, 1);
    }
    EXPECT_EQ(iso(t), "2200-01-01T00:00:00Z");
}

TEST(UTCGregorianCalendar, OrdinalDayAndAddingDays)
{
    EXPECT_EQ(calendar.ordinalDayOfYear(HeliqTest::utc(2024, 1, 1, 0, 0, 0)), 1);
    EXPECT_EQ(calendar.ordinalDayOfYear(HeliqTest::utc(2023, 12, 31, 23, 59, 59.9)), 365);
    EXPECT_EQ(calendar.ordinalDayOfYear(HeliqTest::utc(2024, 12, 31, 12)), 366);
    // Adding a day keeps the time of day. The ISO text drops the 0.25 s, but the difference from
    // midnight on the next line shows the fraction survived.
    EXPECT_EQ(iso(*calendar.dateByAddingDays(HeliqTest::utc(2024, 2, 28, 13, 5, 7.25), 1)), "2024-02-29T13:05:07Z");
    EXPECT_EQ(*calendar.dateByAddingDays(HeliqTest::utc(2024, 2, 28, 13, 5, 7.25), 1) - HeliqTest::utc(2024, 2, 29),
              13 * 3600 + 5 * 60 + 7.25);
    EXPECT_EQ(iso(*calendar.dateByAddingDays(HeliqTest::utc(2024, 3, 1), -1)), "2024-02-29T00:00:00Z");
}

TEST(UTCGregorianCalendar, UnrepresentableInputIsAbsentNotWrapped)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // NaN, the infinities and seconds of magnitude 1e16 or more lie outside the accepted range, so
    // each of the three operations must return no value.
    for (double seconds : {nan, inf, -inf, 1e300, -1e300, 1e16, -1e16}) {
        const Date date = Date::sinceReferenceDate(seconds);
        EXPECT_FALSE(calendar.dateComponents(date)) << seconds;
        EXPECT_FALSE(calendar.ordinalDayOfYear(date)) << seconds;
        EXPECT_FALSE(calendar.dateByAddingDays(date, 1)) << seconds;
    }
    constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t small = std::numeric_limits<std::int64_t>::min();
    EXPECT_FALSE(calendar.date(HeliqTest::day(1'000'000'000'000'000, 1, 1)));
    EXPECT_FALSE(calendar.date(HeliqTest::day(big, 1, 1)));
    EXPECT_FALSE(calendar.date(HeliqTest::day(small, 1, 1)));
    EXPECT_FALSE(calendar.date(HeliqTest::day(2024, big, 1)));
    EXPECT_FALSE(calendar.date(HeliqTest::day(2024, small, small)));
    // Fields so large that carrying them cannot fit must give no value instead of a wrapped date.
    EXPECT_FALSE(calendar.date(time(2024, 1, 1, big, big, big)));
    EXPECT_FALSE(calendar.date(time(small, small, small, small, small, small)));
    // Fields that cancel out are still fine: only the resulting instant has to be in range.
    EXPECT_EQ(iso(time(2024, 1, 1, 24'000'000, -1'000'000 * 24 * 60, 0)), "2024-01-01T00:00:00Z");

    // maximumSeconds is the latest instant accepted. It still converts and round-trips exactly,
    // but one more day must fail.
    const Date latest = Date::sinceReferenceDate(UTCGregorianCalendar::maximumSeconds);
    ASSERT_TRUE(calendar.dateComponents(latest));
    EXPECT_EQ(calendar.date(*calendar.dateComponents(latest)), latest);
    EXPECT_FALSE(calendar.dateByAddingDays(latest, 1));
    // Day counts at the int64 limits must give no value rather than overflow.
    EXPECT_FALSE(calendar.dateByAddingDays(HeliqTest::utc(2024, 1, 1), big));
    EXPECT_FALSE(calendar.dateByAddingDays(HeliqTest::utc(2024, 1, 1), small));
}

} // namespace
