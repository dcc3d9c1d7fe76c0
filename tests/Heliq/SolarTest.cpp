#include "Heliq/Astronomical.hpp"
#include "Heliq/SolarCoordinates.hpp"
#include "Heliq/SolarTime.hpp"
#include "tests/Heliq/HeliqTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace Heliq;
using HeliqTest::iso;

namespace {

TEST(JulianDate, KnownDays)
{
    EXPECT_EQ(julianDate(HeliqTest::time(2000, 1, 1, 12, 0, 0)), 2451545.0);
    EXPECT_EQ(julianDate(HeliqTest::day(2000, 1, 1)), 2451544.5);
    // By hand for 21 June 2024: B = 2 - 20 + 5 = -13, trunc(365.25 * 6740) = 2461785,
    // trunc(30.6001 * 7) = 214, so 2461785 + 214 + 21 - 13 - 1524.5.
    EXPECT_EQ(julianDate(HeliqTest::day(2024, 6, 21)), 2460482.5);
    // January and February count as months 13 and 14 of the year before.
    EXPECT_EQ(julianDate(HeliqTest::day(2024, 3, 1)) - julianDate(HeliqTest::day(2024, 2, 28)), 2);
    EXPECT_EQ(julianDate(HeliqTest::time(2024, 6, 21, 18, 30, 59)), 2460482.5 + 18.5 / 24); // seconds ignored
    // Nothing given: 1 January of year 1 at 00:00 (Julian day of the proleptic Gregorian date).
    EXPECT_EQ(julianDate(DateComponents{}), 1721425.5);
    // Negative years divide toward zero: B = 2 - (-100 / 100) + (-100 / 400) = 2 + 1 + 0 = 3, and
    // trunc(365.25 * 4616) + trunc(30.6001 * 4) + 1 + 3 - 1524.5 = 1685994 + 122 - 1520.5.
    // Dividing with floor instead would make B = 4 and the result a day later.
    EXPECT_EQ(julianDate(HeliqTest::day(-100, 3, 1)), 1684595.5);
}

TEST(JulianDate, ComponentsBeyondTheIntegerRangeGiveNoValue)
{
    constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t small = std::numeric_limits<std::int64_t>::min();
    EXPECT_TRUE(std::isnan(julianDate(HeliqTest::day(big, 1, 1))));
    EXPECT_TRUE(std::isnan(julianDate(HeliqTest::day(small, 1, 1))));
    EXPECT_TRUE(std::isnan(julianDate(HeliqTest::day(2024, small, 1))));
    EXPECT_TRUE(std::isnan(julianDate(HeliqTest::day(2024, big, 1))));
    EXPECT_FALSE(std::isnan(julianDate(HeliqTest::time(2024, 1, big, big, big, 0))));
}

TEST(SolarCoordinates, PositionAtJ2000MatchesTheAlmanac)
{
    // The almanac gives the sun at RA 18h45m (281.28 degrees) and declination -23 degrees 02'
    // on 1 January 2000 at noon, and 280.46 degrees of Greenwich sidereal time.
    const SolarCoordinates sun(2451545.0);
    EXPECT_NEAR(sun.declination.degrees, -23.0325, 0.0005);
    EXPECT_NEAR(sun.rightAscension.degrees, 281.2824, 0.0005);
    EXPECT_NEAR(sun.apparentSiderealTime.degrees, 280.4570, 0.0005);
    EXPECT_NEAR(sunApparentLongitude(0, 280.4664567), 280.3726, 0.0001);
}

TEST(SolarCoordinates, StaysInRangeOverTheYear)
{
    for (int d = 0; d < 366; ++d) {
        const SolarCoordinates sun(2460310.5 + d);
        EXPECT_LE(std::fabs(sun.declination.degrees), 23.45);
        EXPECT_GE(sun.rightAscension.degrees, 0);
        EXPECT_LT(sun.rightAscension.degrees, 360);
    }
    EXPECT_NEAR(sunApparentLongitude(0.5, 10), sunApparentLongitude(0.5, 370), 1e-9);
}

TEST(TransitEstimate, StaysOnTheSideOfTheDayOfLocalNoon)
{
    // Longitude 170: local noon falls at about 0.028 of the UTC day, so a raw estimate of 0.99 means
    // the transit just before the day starts.
    EXPECT_NEAR(transitEstimate(170, 0, 170 + 0.99 * 360), -0.01, 1e-9);
    // Longitude -170: noon at about 0.97, so an estimate of 0.01 belongs to the day after.
    EXPECT_NEAR(transitEstimate(-170, 0, -170 + 0.01 * 360), 1.01, 1e-9);
    EXPECT_NEAR(transitEstimate(0, 10, 10 + 0.5 * 360), 0.5, 1e-12);
}

TEST(Interpolation, ThreePointAndAcrossZeroDegrees)
{
    EXPECT_DOUBLE_EQ(interpolate(2, 1, 3, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(interpolate(4, 1, 9, 1), 9); // a parabola through the three points
    // Right ascension wrapping from 359 to 1 degree moves forward by 2 degrees a day.
    EXPECT_NEAR(interpolateAngles(0.5, 359.5, 1.5, 0.5), 1.0, 1e-12);
    EXPECT_NEAR(interpolateAngles(0.5, 359.5, 1.5, -0.75), 359.75, 1e-12);
}

struct SolsticeCase {
    std::int64_t dayOfYear;
    std::int64_t year;
    double latitude;
    std::int64_t expected;
};

TEST(SolsticeOffsetDays, CountsFromTheHemispheresWinterSolstice)
{
    const SolsticeCase cases[] = {
        {355, 2023, 40, 0}, {356, 2023, 40, 1},  {1, 2023, 40, 11},    {354, 2023, 40, 364},
        {356, 2024, 40, 0}, {172, 2023, -30, 0}, {1, 2023, -30, 194},  {173, 2024, -30, 0},
        {1, 2024, -30, 194}, {0, 2023, 0, 10},   {2000, 1900, -1, 1828},
    };
    for (const SolsticeCase& c : cases) {
        EXPECT_EQ(solsticeOffsetDays(c.dayOfYear, c.year, c.latitude), c.expected)
            << "day " << c.dayOfYear << " of " << c.year << " at " << c.latitude;
    }
    // Day numbers far outside a year must not overflow.
    EXPECT_EQ(solsticeOffsetDays(INT64_MAX, 2023, 10), INT64_MAX - 355);
    EXPECT_EQ(solsticeOffsetDays(INT64_MIN, 2023, -10), INT64_MIN + 193);
}

// Worked through by hand for London (51.5074 N, 0.1278 W) on 21 June 2024, with intermediate
// values from reference/prayer_times_reference.py --worked:
//   JD 2460482.5; the day's sun: declination 23.438555, RA 90.137612, sidereal time 269.683086
//   (day before RA 89.097465, day after 91.177609).
//   m0 = fraction((90.137612 + 0.1278 - 269.683086) / 360) = 0.50161757.
//   Transit: m0 is 12.0388 h; the hour angle there, corrected once, moves it to 12.0406405 h = 12:02:26.
//   cos H0 = (-0.0145439 - sin 51.5074 sin 23.4386) / (cos 51.5074 cos 23.4386) = -0.570645, so
//   H0 = 124.795 degrees and m = m0 -+ 0.346653; one correction step each gives sunrise 3.71973 h
//   = 03:43:11 and sunset 20.36118 h = 20:21:40.
//   Asr altitude = atan(1 / (1 + tan(51.5074 - 23.4386))) = 33.112738 degrees, reached at 16.4218 h = 16:25:18.
//   The sun sinks no lower than 90 - 51.5074 - 23.4386 = 15.05 degrees below the horizon, so -18 and
//   -17 are never reached, while -15 is, at 00:15:16.
TEST(SolarTime, WorkedExampleLondonAtMidsummer)
{
    const auto sun = SolarTime::create(HeliqTest::day(2024, 6, 21), {51.5074, -0.1278});
    ASSERT_TRUE(sun);
    EXPECT_NEAR(sun->solar().declination.degrees, 23.43855484, 1e-8);
    EXPECT_NEAR(sun->solar().rightAscension.degrees, 90.13761164, 1e-8);
    EXPECT_NEAR(sun->solar().apparentSiderealTime.degrees, 269.68308590, 1e-8);
    EXPECT_NEAR(sun->prevSolar().rightAscension.degrees, 89.09746530, 1e-8);
    EXPECT_NEAR(sun->nextSolar().rightAscension.degrees, 91.17760911, 1e-8);
    EXPECT_NEAR(sun->approxTransit(), 0.50161757, 1e-8);
    DateComponents midnight = HeliqTest::day(2024, 6, 21);
    midnight.hour = 0;
    midnight.minute = 0;
    EXPECT_EQ(sun->date(), midnight);
    EXPECT_EQ(sun->transit(), HeliqTest::time(2024, 6, 21, 12, 2, 26));
    EXPECT_EQ(sun->sunrise(), HeliqTest::time(2024, 6, 21, 3, 43, 11));
    EXPECT_EQ(sun->sunset(), HeliqTest::time(2024, 6, 21, 20, 21, 40));
    EXPECT_EQ(sun->observer(), (Coordinates{51.5074, -0.1278}));

    EXPECT_EQ(sun->timeAtAltitude(33.11273781854626, true), HeliqTest::time(2024, 6, 21, 16, 25, 18));
    EXPECT_FALSE(sun->timeAtAltitude(-18, false));
    EXPECT_FALSE(sun->timeAtAltitude(-17, true));
    EXPECT_EQ(sun->timeAtAltitude(-15, false), HeliqTest::time(2024, 6, 21, 0, 15, 16));
    EXPECT_FALSE(sun->timeAtAltitude(70, true)); // the sun peaks at about 62 degrees
}

TEST(SolarTime, PolarDayAndNightHaveNoSunriseOrSunset)
{
    for (auto day : {HeliqTest::day(2024, 6, 21), HeliqTest::day(2024, 12, 21)}) {
        EXPECT_FALSE(SolarTime::create(day, {80, 0})) << iso(day);
        EXPECT_FALSE(SolarTime::create(day, {-80, 0})) << iso(day);
    }
}

TEST(SolarTime, AlwaysExistsOnTheEquator)
{
    for (double longitude : {0.0, 78.5, 179.9, -179.9}) {
        for (int d = 1; d <= 366; ++d) {
            const auto sun = SolarTime::create(HeliqTest::day(2024, 1, d), {0, longitude});
            ASSERT_TRUE(sun) << "day " << d << " at longitude " << longitude;
            // Day and night are close to twelve hours each all year round.
            const double dayLength = *utcGregorianCalendar().date(sun->sunset())
                - *utcGregorianCalendar().date(sun->sunrise());
            EXPECT_NEAR(dayLength, 12 * 3600 + 7 * 60, 4 * 60);
        }
    }
}

TEST(SolarTime, TwilightThatNeverComesIsAbsent)
{
    const auto sun = SolarTime::create(HeliqTest::day(2024, 6, 21), {60, 10});
    ASSERT_TRUE(sun);
    EXPECT_FALSE(sun->timeAtAltitude(-18, false));
    EXPECT_FALSE(sun->timeAtAltitude(-18, true));
    EXPECT_TRUE(sun->timeAtAltitude(-6, false));
}

TEST(SolarTime, BadInputGivesNoValue)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(SolarTime::create(HeliqTest::day(2024, 6, 21), {nan, 0}));
    EXPECT_FALSE(SolarTime::create(HeliqTest::day(2024, 6, 21), {0, nan}));
    EXPECT_FALSE(SolarTime::create(HeliqTest::day(2024, 6, 21), {inf, 0}));
    EXPECT_FALSE(SolarTime::create(HeliqTest::day(2024, 6, 21), {0, -inf}));
    EXPECT_FALSE(SolarTime::create(HeliqTest::day(INT64_MAX, 6, 21), {0, 0}));
    const auto sun = SolarTime::create(HeliqTest::day(2024, 6, 21), {10, 10});
    ASSERT_TRUE(sun);
    EXPECT_FALSE(sun->timeAtAltitude(nan, true));
}

} // namespace
