// The entry factory: which of the four shapes an instant and a record give.

#include "widgets/Selvane/PrayerEntry.hpp"

#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "tests/widgets/WidgetTestSupport.hpp"

#include <gtest/gtest.h>

using namespace PrayerCore;
using Selvane::PrayerEntry;
using namespace widget_test;

// Without a record, make keeps only the instant. Context, schedule, next prayer and error all stay
// empty, which gives the "open the app" shape.
TEST(PrayerEntryTest, WithoutRecordEverythingButTheDateIsAbsent)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const PrayerEntry entry = PrayerEntry::make(now, std::nullopt);
    EXPECT_EQ(entry.date, now);
    EXPECT_FALSE(entry.context);
    EXPECT_FALSE(entry.schedule);
    EXPECT_FALSE(entry.next);
    EXPECT_FALSE(entry.error);
}

// The four instants bracket both ends of the flight, one second apart. Departure counts as
// airborne, while arrival already counts as ground at the arrival airport. Traced: departure-1
// gives Jakarta, departure and arrival-1 are in the air, and arrival gives JED.
TEST(PrayerEntryTest, FlightInstantsDecideBetweenAirAndGround)
{
    const FlightEstimate estimate = flight();
    const WidgetContext context = record(estimate);
    const Heliq::Date departure = estimate.plan.departure;
    const Heliq::Date arrival = estimate.plan.arrival;

    struct Case {
        const char* name;
        Heliq::Date date;
        bool airborne;
        bool atArrivalAirport;
    };
    const Case cases[] = {
        {"one second before departure", departure - 1, false, false},
        {"exactly at departure", departure, true, false},
        {"one second before arrival", arrival - 1, true, false},
        {"exactly at arrival", arrival, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrayerEntry entry = PrayerEntry::make(c.date, context);
        ASSERT_TRUE(entry.context);
        EXPECT_FALSE(entry.error);
        // An airborne entry keeps its context but has neither schedule nor next prayer.
        if (c.airborne) {
            EXPECT_FALSE(entry.schedule);
            EXPECT_FALSE(entry.next);
            continue;
        }
        ASSERT_TRUE(entry.schedule);
        const Place expectedPlace = c.atArrivalAirport ? jed().place() : jakarta();
        // On the ground at the arrival airport, the plan's calculationPreferences adapts the
        // record's preferences. Before departure the record's own preferences are used.
        const AppPreferences expectedPreferences =
            c.atArrivalAirport ? estimate.plan.calculationPreferences(context.preferences) : context.preferences;
        EXPECT_EQ(entry.schedule->place, expectedPlace);
        // The expected values come from the same engine calls, so this checks that the entry picks
        // the right place and preferences, not particular prayer times.
        const DailySchedule expected = PrayerEngine::schedule(c.date, expectedPlace, expectedPreferences);
        EXPECT_EQ(entry.schedule->events, expected.events);
        EXPECT_EQ(entry.next, PrayerEngine::nextPrayer(c.date, expectedPlace, expectedPreferences));
    }
}

TEST(PrayerEntryTest, CalculationErrorGivesTheFailedShapeWithTheEnglishDescription)
{
    WidgetContext context = record();
    // Opposite adjustments to Maghrib and Isha turn the day's order around, so the engine fails
    // instead of returning a schedule.
    context.preferences.adjustments["maghrib"] = 60;
    context.preferences.adjustments["isha"] = -60;  // Isha before Maghrib: the schedule is out of order
    const PrayerEntry entry = PrayerEntry::make(core_test::local(jakarta(), 2025, 3, 10, 12), context);
    ASSERT_TRUE(entry.context);
    EXPECT_FALSE(entry.schedule);
    EXPECT_FALSE(entry.next);
    // The entry stores the untranslated description. The view translates it, as
    // PrayerWidgetViewTest's OpenTheAppStateTexts shows for Indonesian.
    EXPECT_EQ(entry.error, PrayerError(PrayerError::invalidSchedule).errorDescription());
}
