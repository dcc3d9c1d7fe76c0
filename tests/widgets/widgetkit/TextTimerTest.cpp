// The countdown text of the widgets' text timers.

#include "widgets/widgetkit/TextTimer.hpp"

#include <gtest/gtest.h>

using WidgetKit::TextTimer;

// Hours are unpadded and may pass 24, while minutes and seconds take two digits; the time left is
// held between zero and the interval's length.
TEST(TextTimerTest, CountsDownOverTheClosedIntervalWithHoursShown)
{
    // Every case is placed relative to this one instant, so only the differences matter.
    const Heliq::Date lower = Heliq::Date::since1970(1'741'600'000);
    const struct {
        const char* name;
        double length;
        // Seconds from the lower bound to the clock's reading; a negative value puts the clock
        // before the interval.
        double elapsed;
        const char* text;
    } cases[] = {
        {"at the start", 5 * 3600 + 7 * 60 + 9, 0, "5:07:09"},
        {"a part of a second in", 90, 0.25, "0:01:30"},
        {"one second before the end", 90, 89, "0:00:01"},
        {"at the end", 90, 90, "0:00:00"},
        {"long after the end", 90, 86400, "0:00:00"},
        {"more than a day", 26 * 3600, 0, "26:00:00"},
        {"an empty interval", 0, 0, "0:00:00"},
        {"an interval the wrong way round", -60, 0, "0:00:00"},
        {"a clock behind the interval", 60, -3600, "0:01:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With a 90 s interval and 0.25 s elapsed, 89.75 s remain and the expected text is
        // 0:01:30, so a part of a second counts as a whole one.
        EXPECT_EQ(TextTimer::countdownText(lower, lower + c.length, lower + c.elapsed).toStdString(), c.text);
    }
}
