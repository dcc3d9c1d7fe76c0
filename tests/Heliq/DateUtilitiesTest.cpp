/*
 * Tests splitting fractional hours onto base date components and rounding instants to the minute
 * in UTC. The rounding is checked against a definition built from calendar fields, across month,
 * year and leap-day boundaries, and at the end of the calendar's range, where instants outside it
 * come back unchanged.
 */
#include "Heliq/DateUtilities/DateUtilities.hpp"
#include "Heliq/DateUtilities/UTCGregorianCalendar.hpp"
#include "tests/Heliq/HeliqTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Heliq;
using HeliqTest::iso;
using HeliqTest::utc;

namespace {

TEST(FractionalHours, SplitsIntoHourMinuteAndSecondOnTheBase)
{
    DateComponents base = HeliqTest::day(2024, 6, 21);
    base.hour = 0;
    base.minute = 0;

    // -2.5 hours floors to hour -3 plus 30 minutes rather than truncating to -2. The fields stay
    // unnormalised; only the calendar turns hour -3 into 21:30 on the previous day.
    const auto negative = dateComponents(-2.5, base);
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->hour, -3);
    EXPECT_EQ(negative->minute, 30);
    EXPECT_EQ(negative->second, 0);
    EXPECT_EQ(iso(negative), "2024-06-20T21:30:00Z");

    // 13.999999 h is 13 h 59.99994 min, that is 59 min 59.9964 s. Seconds are truncated to 59, not
    // carried up to 14:00:00.
    const auto almostTwo = dateComponents(13.999999, base);
    ASSERT_TRUE(almostTwo);
    EXPECT_EQ(*almostTwo, HeliqTest::time(2024, 6, 21, 13, 59, 59));

    // Hour 25 is kept as given; the calendar resolves it to 01:15 on the next day.
    const auto nextDay = dateComponents(25.25, base);
    ASSERT_TRUE(nextDay);
    EXPECT_EQ(nextDay->hour, 25);
    EXPECT_EQ(nextDay->minute, 15);
    EXPECT_EQ(nextDay->second, 0);
    EXPECT_EQ(iso(nextDay), "2024-06-22T01:15:00Z");

    // Other fields of the base stay as they were, even when absent.
    const auto bare = dateComponents(1.5, DateComponents{});
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->year);
    EXPECT_EQ(bare->hour, 1);
    EXPECT_EQ(bare->minute, 30);
}

// No result comes back for zero, subnormals, infinities, NaN or ±1e300.
TEST(FractionalHours, ValuesThatAreNotNormalNumbersAreNotComputable)
{
    const DateComponents base = HeliqTest::day(2024, 6, 21);
    for (double x : {0.0, -0.0, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1e300,
                     -1e300}) {
        EXPECT_FALSE(dateComponents(x, base)) << x;
    }
    // The smallest normal number is a valid (if odd) time: just after midnight.
    EXPECT_TRUE(dateComponents(std::numeric_limits<double>::min(), base));
}

struct RoundingCase {
    Date time;
    Rounding rounding;
    const char* expected;
};

class MinuteRounding : public testing::TestWithParam<RoundingCase> {};

// iso prints whole seconds only, so this table cannot see a leftover fraction.
TEST_P(MinuteRounding, RoundsInUTC)
{
    EXPECT_EQ(iso(minuteRounded(GetParam().time, GetParam().rounding)), GetParam().expected);
}

// nearest rounds up from 30 seconds, so 29.9 goes down. up carries any whole second of 1 or more,
// but 0.5 stays. none drops the fraction (29.9 becomes 29). Carries cross day, leap-day and year
// boundaries: 23:59:59 on 28 February 2024 rounded up gives 29 February.
INSTANTIATE_TEST_SUITE_P(
    Cases, MinuteRounding,
    testing::Values(RoundingCase{utc(2024, 6, 21, 5, 12, 30), Rounding::nearest, "2024-06-21T05:13:00Z"},
                    RoundingCase{utc(2024, 6, 21, 5, 12, 29.9), Rounding::nearest, "2024-06-21T05:12:00Z"},
                    RoundingCase{utc(2024, 12, 31, 23, 59, 45), Rounding::nearest, "2025-01-01T00:00:00Z"},
                    RoundingCase{utc(2024, 6, 21, 5, 12, 1), Rounding::up, "2024-06-21T05:13:00Z"},
                    RoundingCase{utc(2024, 6, 21, 5, 12, 0.5), Rounding::up, "2024-06-21T05:12:00Z"},
                    RoundingCase{utc(2024, 2, 28, 23, 59, 59), Rounding::up, "2024-02-29T00:00:00Z"},
                    RoundingCase{utc(2024, 6, 21, 5, 12, 29.9), Rounding::none, "2024-06-21T05:12:29Z"},
                    RoundingCase{utc(1999, 12, 31, 23, 59, 30), Rounding::nearest, "2000-01-01T00:00:00Z"}));

// Compares instants directly, so a fraction that iso would hide must be gone: 0.5 s under up comes
// back to :00 exactly.
TEST(MinuteRounding, DropsTheFractionEntirely)
{
    EXPECT_EQ(minuteRounded(utc(2024, 6, 21, 5, 12, 29.9), Rounding::none), utc(2024, 6, 21, 5, 12, 29));
    EXPECT_EQ(minuteRounded(utc(2024, 6, 21, 5, 12, 0.5), Rounding::up), utc(2024, 6, 21, 5, 12, 0));
}

TEST(MinuteRounding, AgreesWithRoundingTheCalendarFields)
{
    // The definition: take the UTC fields, change minute and second, convert back leniently.
    const UTCGregorianCalendar& calendar = utcGregorianCalendar();
    // The reference rounding reads whole seconds from the calendar, which is why 0.5 s under up
    // leaves the minute alone.
    const auto byFields = [&](Date t, Rounding rounding) {
        DateComponents c = *calendar.dateComponents(t);
        if (rounding == Rounding::nearest) {
            *c.minute += *c.second >= 30 ? 1 : 0;
            c.second = 0;
        } else if (rounding == Rounding::up) {
            *c.minute += *c.second >= 1 ? 1 : 0;
            c.second = 0;
        }
        return *calendar.date(c);
    };
    // Starts two minutes before four boundaries: a year end, a leap February, a February in a
    // century year that is not a leap year, and a February in a negative year. 0.37-second steps
    // over 240 s give about 649 fractional instants each, crossing every minute edge in the
    // window.
    for (Date start : {utc(1999, 12, 31, 23, 58, 0), utc(2024, 2, 28, 23, 58, 0), utc(1900, 2, 28, 23, 58, 0),
                       utc(-400, 2, 28, 23, 58, 0)}) {
        for (double offset = 0; offset < 240; offset += 0.37) {
            for (Rounding rounding : allCases<Rounding>()) {
                const Date t = start + offset;
                ASSERT_EQ(minuteRounded(t, rounding), byFields(t, rounding)) << iso(t) << " " << rawValue(rounding);
            }
        }
    }
}

TEST(MinuteRounding, UnrepresentableInstantsComeBackUnchanged)
{
    // NaN passes through as NaN, and an instant far outside the calendar comes back unchanged.
    const Date nan = Date::sinceReferenceDate(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(minuteRounded(nan, Rounding::nearest).secondsSinceReferenceDate()));
    const Date far = Date::sinceReferenceDate(1e18);
    EXPECT_EQ(minuteRounded(far, Rounding::up), far);
    // The calendar's last instant is a whole minute, so rounding never leaves the range from inside.
    const Date last = Date::sinceReferenceDate(UTCGregorianCalendar::maximumSeconds);
    // From 30 s before the last instant, up and nearest both reach it, while 31 s before rounds
    // down to the minute below. One second past the end is out of range and is returned as is.
    EXPECT_EQ(minuteRounded(last - 30, Rounding::up), last);
    EXPECT_EQ(minuteRounded(last - 30, Rounding::nearest), last);
    EXPECT_EQ(minuteRounded(last - 31, Rounding::nearest), last - 60);
    EXPECT_EQ(minuteRounded(last + 1, Rounding::nearest), last + 1);
}

} // namespace
