#include "platform/calendar/PosixRule.hpp"

#include "tests/platform/calendar/TestInstants.hpp"

#include <gtest/gtest.h>

using calendar_test::utc;
using platform::detail::PosixRule;

namespace {

std::int64_t unix(Heliq::Date d) { return static_cast<std::int64_t>(d.secondsSince1970()); }

} // namespace

TEST(PosixRule, ReadsTheRulesZoneFilesEndWith)
{
    auto berlin = PosixRule::parse("CET-1CEST,M3.5.0,M10.5.0/3");
    ASSERT_TRUE(berlin);
    EXPECT_EQ(berlin->standardName, "CET");
    EXPECT_EQ(berlin->daylightName, "CEST");
    EXPECT_EQ(berlin->standardOffset, 3600);
    EXPECT_EQ(berlin->daylightOffset, 7200);
    EXPECT_EQ(berlin->startInstant(2040), unix(utc(2040, 3, 25, 1)));
    EXPECT_EQ(berlin->endInstant(2040), unix(utc(2040, 10, 28, 1)));

    // Without dates the United States rule applies: second Sunday of March, first of November, 02:00.
    auto us = PosixRule::parse("EST5EDT");
    ASSERT_TRUE(us);
    EXPECT_EQ(us->startInstant(2040), unix(utc(2040, 3, 11, 7)));
    EXPECT_EQ(us->endInstant(2040), unix(utc(2040, 11, 4, 6)));

    // Times past 24 hours and below zero, quoted names, fixed offsets.
    auto israel = PosixRule::parse("IST-2IDT,M3.4.4/26,M10.5.0");
    ASSERT_TRUE(israel);
    EXPECT_EQ(israel->startInstant(2040), unix(utc(2040, 3, 23, 0))); // Friday 02:00 local
    auto nuuk = PosixRule::parse("<-02>2<-01>,M3.5.0/-1,M10.5.0/0");
    ASSERT_TRUE(nuuk);
    EXPECT_EQ(nuuk->standardName, "-02");
    EXPECT_EQ(nuuk->startInstant(2040), unix(utc(2040, 3, 25, 1))); // 23:00 local the evening before
    auto almaty = PosixRule::parse("<+05>-5");
    ASSERT_TRUE(almaty);
    EXPECT_FALSE(almaty->hasDaylight);
    EXPECT_EQ(almaty->standardOffset, 5 * 3600);
    auto julian = PosixRule::parse("XXX3YYY,J60/0,300");
    ASSERT_TRUE(julian);
    EXPECT_EQ(julian->startInstant(2040), unix(utc(2040, 3, 1, 3))); // J60 is 1 March, also in leap years
    EXPECT_EQ(julian->endInstant(2040), unix(utc(2040, 10, 27, 4))); // day 300 counted from 0, leap day included
}

TEST(PosixRule, RefusesWhatIsNotARule)
{
    for (const char* bad : {"", "C", "CE-1", "CET", "CET-1CEST,M13.1.0,M10.5.0", "CET-1CEST,M3.5.0",
                            "CET-1CEST,M3.6.0,M10.5.0", "CET-1CEST,M3.5.7,M10.5.0", "<+05-5", "CET-168",
                            "CET-1CEST,J0,J365", "CET-1CEST,366,1", "CET-1CEST,M3.5.0,M10.5.0/3x",
                            "CET-1:60", "CET-99999999999999999999"})
        EXPECT_FALSE(PosixRule::parse(bad)) << bad;
}
