#include "Heliq/SunnahTimes.hpp"
#include "tests/Heliq/HeliqTestSupport.hpp"

#include <gtest/gtest.h>

using namespace Heliq;
using HeliqTest::iso;

namespace {

TEST(SunnahTimes, LondonAtMidsummer)
{
    // Maghrib 20:22 and the next Fajr 02:40 (see the worked example in PrayerTimesTest): the night
    // is 6 h 18 min, so its middle is 3 h 09 min and its last third starts 4 h 12 min after Maghrib.
    const auto today = PrayerTimes::create({51.5074, -0.1278}, HeliqTest::day(2024, 6, 21),
                                           params(CalculationMethod::muslimWorldLeague));
    ASSERT_TRUE(today);
    const auto sunnah = SunnahTimes::create(*today);
    ASSERT_TRUE(sunnah);
    EXPECT_EQ(iso(sunnah->middleOfTheNight), "2024-06-21T23:31:00Z");
    EXPECT_EQ(iso(sunnah->lastThirdOfTheNight), "2024-06-22T00:34:00Z");
}

TEST(SunnahTimes, AcrossTheYearBoundary)
{
    // Jakarta, 31 December 2024: Maghrib 11:11, Fajr of 1 January 21:17 (the evening before, in
    // UTC): a night of 10 h 06 min, halved 5 h 03 min, two thirds 6 h 44 min.
    const auto today = PrayerTimes::create({-6.2088, 106.8456}, HeliqTest::day(2024, 12, 31),
                                           params(CalculationMethod::singapore));
    ASSERT_TRUE(today);
    EXPECT_EQ(iso(today->maghrib()), "2024-12-31T11:11:00Z");
    const auto sunnah = SunnahTimes::create(*today);
    ASSERT_TRUE(sunnah);
    EXPECT_EQ(iso(sunnah->middleOfTheNight), "2024-12-31T16:14:00Z");
    EXPECT_EQ(iso(sunnah->lastThirdOfTheNight), "2024-12-31T17:55:00Z");
}

TEST(SunnahTimes, AbsentWhenTheNextDayHasNoTimes)
{
    // The last day with times before the midnight sun at 70 N: the next day has none.
    const Coordinates place{70, 20};
    std::optional<PrayerTimes> last;
    for (int d = 120; d <= 150; ++d) {
        if (auto t = PrayerTimes::create(place, HeliqTest::day(2024, 1, d), params(CalculationMethod::muslimWorldLeague))) {
            last = t;
        }
    }
    ASSERT_TRUE(last);
    EXPECT_FALSE(SunnahTimes::create(*last));
}

} // namespace
