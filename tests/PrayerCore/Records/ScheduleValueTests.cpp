/*
 * Unit tests for the plain value records. They cover how a PrayerEvent builds its identifier and
 * compares with another, and which event DailySchedule's subscript returns. They also check the
 * fixed texts and equality of PrayerError, and a table of cases that decides when
 * LocationRefresh::isDue asks for a new location.
 */
#include "PrayerCore/Records/DailySchedule.hpp"
#include "PrayerCore/Records/LocationRefresh.hpp"
#include "PrayerCore/Records/PrayerError.hpp"
#include "PrayerCore/Records/PrayerEvent.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace PrayerCore;
using Heliq::Date;

TEST(PrayerEvent, IdentifierTruncatesSecondsSince1970TowardZero)
{
    // The identifier is the prayer name, a hyphen and the whole seconds since 1970 truncated
    // toward zero. Both 0.9 and -0.9 therefore give 0; rounding or flooring would give 1 or -1.
    EXPECT_EQ((PrayerEvent { Prayer::fajr, Date::since1970(0.9) }).id(), "fajr-0");
    EXPECT_EQ((PrayerEvent { Prayer::fajr, Date::since1970(-0.9) }).id(), "fajr-0");
    // -1.5 truncates to -1, and its minus sign follows the separating hyphen, so the identifier
    // holds a double hyphen.
    EXPECT_EQ((PrayerEvent { Prayer::isha, Date::since1970(-1.5) }).id(), "isha--1");
    EXPECT_EQ((PrayerEvent { Prayer::maghrib, Date::since1970(1740808320.75) }).id(), "maghrib-1740808320");
    // A date built from the reference-date epoch is still reported in seconds since 1970. The
    // expectation fixes the gap between the two epochs at 978307200 seconds.
    EXPECT_EQ((PrayerEvent { Prayer::asr, Date::sinceReferenceDate(0) }).id(), "asr-978307200");
}

TEST(PrayerEvent, EqualityComparesPrayerAndInstant)
{
    const PrayerEvent event { Prayer::dhuhr, Date::since1970(100) };
    EXPECT_EQ(event, (PrayerEvent { Prayer::dhuhr, Date::since1970(100) }));
    EXPECT_NE(event, (PrayerEvent { Prayer::asr, Date::since1970(100) }));
    // Half a second apart is enough to make two events unequal, so equality does not truncate the
    // way the identifier does.
    EXPECT_NE(event, (PrayerEvent { Prayer::dhuhr, Date::since1970(100.5) }));
}

TEST(DailySchedule, SubscriptGivesTheFirstEventOfThePrayer)
{
    DailySchedule schedule;
    // Two dhuhr events are present so the subscript has to pick one: it returns the first in list
    // order, at 20, not the one at 30.
    schedule.events = { { Prayer::fajr, Date::since1970(10) }, { Prayer::dhuhr, Date::since1970(20) },
                        { Prayer::dhuhr, Date::since1970(30) } };
    EXPECT_EQ(schedule[Prayer::fajr], Date::since1970(10));
    EXPECT_EQ(schedule[Prayer::dhuhr], Date::since1970(20));
    // Asking for a prayer the schedule lacks is a programming error, reported rather than undefined.
    EXPECT_THROW(schedule[Prayer::isha], std::logic_error);
}

TEST(PrayerError, FixedDescriptions)
{
    EXPECT_EQ(PrayerError(PrayerError::invalidInput).errorDescription(),
              "Check the coordinates, time zone, and calculation settings.");
    EXPECT_EQ(PrayerError(PrayerError::unavailable).errorDescription(),
              "Prayer times could not be calculated for this location and date.");
    EXPECT_EQ(PrayerError(PrayerError::invalidSchedule).errorDescription(),
              "These adjustments put prayer times out of order. Reduce the adjustments.");
    EXPECT_EQ(PrayerError(PrayerError::notificationCapacity).errorDescription(),
              "Too many pending reminders. Disable some prayer or advance reminders and try again.");
    EXPECT_STREQ(PrayerError(PrayerError::unavailable).what(),
                 "Prayer times could not be calculated for this location and date.");
    EXPECT_EQ(PrayerError(PrayerError::unavailable), PrayerError::unavailable);
    EXPECT_NE(PrayerError(PrayerError::unavailable), PrayerError(PrayerError::invalidInput));
}

TEST(LocationRefresh, IsDue)
{
    const Date now = Date::sinceReferenceDate(800000000);
    struct Case {
        const char* what;
        std::optional<double> updateAge;   // seconds before now
        std::optional<double> attemptAge;  // seconds before now
        bool busy;
        bool due;
    };
    // An absent age means no fix or no attempt at all. The rows pin the thresholds. An attempt
    // under 120 s old blocks a refresh, and once that window has passed a fix under 3600 s old
    // still blocks it. Both busy rows are not due, and a timestamp in the future does not block.
    const Case cases[] {
        { "nothing yet", std::nullopt, std::nullopt, false, true },
        { "busy", std::nullopt, std::nullopt, true, false },
        { "attempt 119 s ago", std::nullopt, 119, false, false },
        { "attempt just now", std::nullopt, 0, false, false },
        { "attempt 120 s ago", std::nullopt, 120, false, true },
        { "attempt 121 s ago, fix 3599 s old", 3599, 121, false, false },
        { "attempt 121 s ago, fix 3600 s old", 3600, 121, false, true },
        { "fix 1 s in the future", -1, std::nullopt, false, true },
        { "attempt 1 s in the future", 7200, -1, false, true },
        { "fix fresh, no attempt", 10, std::nullopt, false, false },
        { "busy with an old fix", 7200, 500, true, false },
    };
    for (const Case& c : cases) {
        // Turns an age into an absolute date by subtracting it from now, so a negative age gives a
        // date after now; nullopt passes through unchanged.
        const auto at = [&](std::optional<double> age) -> std::optional<Date> {
            if (!age) {
                return std::nullopt;
            }
            return now - *age;
        };
        // The row's description is streamed onto the failure message, so a failing row can be told
        // apart inside the single loop.
        EXPECT_EQ(LocationRefresh::isDue(now, at(c.updateAge), at(c.attemptAge), c.busy), c.due) << c.what;
    }
}
