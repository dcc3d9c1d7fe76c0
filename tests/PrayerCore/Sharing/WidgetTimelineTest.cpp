// The instants at which the widgets' display changes.

#include "PrayerCore/Sharing/WidgetTimeline.hpp"

#include "PrayerCore/Flight/FlightPrayerEngine.hpp"
#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "tests/PrayerCore/LocalTime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <set>

using namespace PrayerCore;
using Heliq::Date;

using core_test::local;

namespace {

const Place jakarta {UUID(), "Jakarta", -6.2088, 106.8456, "Asia/Jakarta"};

FlightAirport cgk()
{
    return {"CGK", "Soekarno-Hatta International Airport", "Jakarta", "Indonesia", -6.12557, 106.6559, "Asia/Jakarta"};
}

FlightAirport jed()
{
    return {"JED", "King Abdulaziz International Airport", "Jeddah", "Saudi Arabia", 21.679564, 39.156536,
            "Asia/Riyadh"};
}

// CGK 2025-03-10 08:00 local time to JED, 9 h 30 min, under the Umm al-Qura settings.
FlightEstimate flight()
{
    FlightPlan plan;
    plan.id = *UUID::fromString("0F8E1D2C-3B4A-4596-8877-665544332211");
    plan.departureAirport = cgk();
    plan.arrivalAirport = jed();
    // local turns a wall-clock time in the place's zone into an instant; here 08:00 in Jakarta
    // gives a 17:30 Jakarta-time landing.
    plan.departure = local(jakarta, 2025, 3, 10, 8);
    plan.arrival = plan.departure + 9.5 * 3600;
    plan.profile = CalculationProfile::ummAlQura;
    return FlightPrayerEngine::estimate(plan);
}

bool contains(const std::vector<Date>& dates, Date date)
{
    // The search uses exact equality, so the timeline must hold the very same instants that the
    // engine's schedules give.
    return std::find(dates.begin(), dates.end(), date) != dates.end();
}

// Every list must start at `from`, rise strictly and end before the 36-hour edge.
void expectWellFormed(const std::vector<Date>& dates, Date from)
{
    ASSERT_FALSE(dates.empty());
    // 129600 seconds is 36 hours, and the edge is excluded, so an instant at exactly from + 129600
    // fails this check.
    EXPECT_EQ(dates.front(), from);
    // adjacent_find with greater_equal stops at the first pair whose earlier entry is not smaller
    // than the later one; reaching end means the list rises strictly.
    EXPECT_TRUE(std::adjacent_find(dates.begin(), dates.end(), std::greater_equal<Date>()) == dates.end())
        << "ascending without repeats";
    EXPECT_LT(dates.back(), from + 129600);
}

} // namespace

TEST(WidgetTimeline, At23HoursTheNextDayAndTheMorningAfter)
{
    const AppPreferences preferences;
    const Date from = local(jakarta, 2025, 3, 10, 23);
    const auto dates = WidgetTimeline::dates(from, jakarta, preferences);
    expectWellFormed(dates, from);

    // The schedule for the day of from is needed only to show that none of its prayers is still
    // ahead.
    const auto today = PrayerEngine::schedule(from, jakarta, preferences);
    const auto tomorrow = PrayerEngine::schedule(local(jakarta, 2025, 3, 11), jakarta, preferences);
    const auto dayAfter = PrayerEngine::schedule(local(jakarta, 2025, 3, 12), jakarta, preferences);
    ASSERT_LT(today[Prayer::isha], from) << "Jakarta's Isha is long past at 23:00";

    // from, then the whole of tomorrow, then the start of the day after and what comes before 11:00.
    std::vector<Date> expected {from, tomorrow.day};
    for (const auto& event : tomorrow.events) {
        expected.push_back(event.date);
    }
    expected.push_back(dayAfter.day);
    const Date edge = local(jakarta, 2025, 3, 12, 11);
    // 23:00 on 10 March plus 36 hours is 11:00 on 12 March; Jakarta has no clock change, so the
    // wall-clock edge equals from plus 129600.
    ASSERT_EQ(edge, from + 129600);
    for (const auto& event : dayAfter.events) {
        if (event.date < edge) {
            expected.push_back(event.date);
        }
    }
    EXPECT_EQ(dates, expected);
    // Sunrise on 12 March comes before 11:00 and is kept, while Dhuhr falls after the edge and is
    // dropped.
    EXPECT_TRUE(contains(dates, dayAfter[Prayer::sunrise]));
    EXPECT_FALSE(contains(dates, dayAfter[Prayer::dhuhr]));
    EXPECT_FALSE(contains(dates, today.day)) << "the current day's start lies before from";
}

TEST(WidgetTimeline, LateIshaOfTheCurrentDayIsKept)
{
    // Oslo in June: Isha (Muslim World League's 17 degrees never reached; the night's middle stands in)
    // comes after 23:00.
    const Place oslo {UUID(), "Oslo", 59.9139, 10.7522, "Europe/Oslo"};
    AppPreferences preferences;
    preferences.profile = CalculationProfile::muslimWorldLeague;
    const Date from = local(oslo, 2025, 6, 10, 23);
    const auto today = PrayerEngine::schedule(from, oslo, preferences);
    // This guards the fixture: if Isha fell before 23:00, the test would prove nothing about
    // keeping the current day's events.
    ASSERT_GT(today[Prayer::isha], from);

    const auto dates = WidgetTimeline::dates(from, oslo, preferences);
    expectWellFormed(dates, from);
    EXPECT_TRUE(contains(dates, today[Prayer::isha]));
    // Maghrib of the same day is already past at 23:00, so only events at or after from are
    // listed.
    EXPECT_FALSE(contains(dates, today[Prayer::maghrib]));
}

TEST(WidgetTimeline, YesterdaysIshaAfterMidnightIsListed)
{
    // Further north the night's middle, and so Isha, falls after midnight: just after midnight the
    // previous day's Isha is still to come, and the widget must change when it begins.
    const Place tromso {UUID(), "Tromso", 68.5, 18.96, "Europe/Oslo"};
    AppPreferences preferences;
    preferences.profile = CalculationProfile::muslimWorldLeague;
    // Noon of 1 May picks the schedule of 1 May, whose Isha is checked to fall after midnight.
    const auto yesterday = PrayerEngine::schedule(local(tromso, 2025, 5, 1, 12), tromso, preferences);
    const Date from = local(tromso, 2025, 5, 2, 0, 1);
    ASSERT_GT(yesterday[Prayer::isha], from) << "the fixture no longer has an Isha after midnight";

    const auto dates = WidgetTimeline::dates(from, tromso, preferences);
    expectWellFormed(dates, from);
    EXPECT_TRUE(contains(dates, yesterday[Prayer::isha]));
    // The start of 1 May lies before from, so the day's start is dropped even though its Isha is
    // kept.
    EXPECT_FALSE(contains(dates, yesterday.day)) << "nothing before from";
}

TEST(WidgetTimeline, DayStartsAreLocalMidnightsAcrossAClockChange)
{
    // Berlin moves its clocks forward in the night to 30 March 2025: that day is 23 hours long, so the
    // day after it starts 47 hours after the start of 29 March, not 48.
    const Place berlin {UUID(), "Berlin", 52.52, 13.405, "Europe/Berlin"};
    AppPreferences preferences;
    preferences.profile = CalculationProfile::muslimWorldLeague;
    const Date from = local(berlin, 2025, 3, 29, 23);
    const Date edge = from + 129600;

    std::vector<Date> expected {from};
    // The expected list takes every start and event of three days, cuts it to [from, edge) and
    // sorts it, so it does not depend on how the days overlap.
    for (const std::int64_t day : {29, 30, 31}) {
        const Date start = local(berlin, 2025, 3, day);
        const auto schedule = PrayerEngine::schedule(start, berlin, preferences);
        expected.push_back(start);
        for (const auto& event : schedule.events) {
            expected.push_back(event.date);
        }
    }
    std::erase_if(expected, [&](Date date) { return date < from || date >= edge; });
    std::sort(expected.begin(), expected.end());
    // This check pins the 23-hour day: 23 plus 24 hours from the start of 29 March.
    ASSERT_EQ(local(berlin, 2025, 3, 31) - local(berlin, 2025, 3, 29), 47 * 3600.0);

    const auto dates = WidgetTimeline::dates(from, berlin, preferences);
    expectWellFormed(dates, from);
    EXPECT_EQ(dates, expected);
    // Midnight of 31 March is 24 hours after from, well inside the window, and must be the local
    // midnight rather than 48 hours after the start of 29 March.
    EXPECT_TRUE(contains(dates, local(berlin, 2025, 3, 31)));
}

TEST(WidgetTimeline, DaysWithoutAScheduleAddNothing)
{
    const Date from = local(jakarta, 2025, 3, 10, 9);
    Place nowhere = jakarta;
    // A latitude beyond 90 degrees gives no schedule on any day, so only from remains.
    nowhere.latitude = 95;
    EXPECT_EQ(WidgetTimeline::dates(from, nowhere, AppPreferences()), std::vector<Date> {from});

    AppPreferences impossible;
    // Moving sunrise an hour earlier and Fajr an hour later is expected to leave no valid day, so
    // again only from is listed.
    impossible.adjustments = {{"sunrise", -60}, {"fajr", 60}};
    EXPECT_EQ(WidgetTimeline::dates(from, jakarta, impossible), std::vector<Date> {from});

    // Even a NaN start yields exactly one entry, the instant itself.
    const Date never = Date::sinceReferenceDate(std::numeric_limits<double>::quiet_NaN());
    const auto dates = WidgetTimeline::dates(never, jakarta, AppPreferences());
    ASSERT_EQ(dates.size(), 1U) << "never empty";
}

TEST(WidgetTimeline, WithALandedFlightTheArrivalSideStartsAtFrom)
{
    const FlightEstimate estimate = flight();
    const AppPreferences preferences;
    const Place arrivalPlace = jed().place();
    const AppPreferences arrivalPreferences = estimate.plan.calculationPreferences(preferences);
    // Five hours after landing the flight has no instants left inside the window.
    const Date from = estimate.plan.arrival + 5 * 3600;

    const auto dates = WidgetTimeline::dates(from, jakarta, preferences, estimate);
    expectWellFormed(dates, from);

    // Nothing of the flight itself is left; what remains is the two ground timelines from `from`.
    std::set<Date> expected;
    for (const auto& date : WidgetTimeline::dates(from, jakarta, preferences)) {
        expected.insert(date);
    }
    const auto arrivalSide = WidgetTimeline::dates(from, arrivalPlace, arrivalPreferences);
    expected.insert(arrivalSide.begin(), arrivalSide.end());
    EXPECT_EQ(dates, std::vector<Date>(expected.begin(), expected.end()));

    // Jeddah's next Maghrib under the plan's settings is among them.
    const auto jeddahToday = PrayerEngine::schedule(from, arrivalPlace, arrivalPreferences);
    ASSERT_GT(jeddahToday[Prayer::maghrib], from);
    EXPECT_TRUE(contains(dates, jeddahToday[Prayer::maghrib]));
}

TEST(WidgetTimeline, WithAFlightLandingInTenHoursTheArrivalSideStartsAtTheArrival)
{
    const FlightEstimate estimate = flight();
    const AppPreferences preferences;
    const Place arrivalPlace = jed().place();
    const AppPreferences arrivalPreferences = estimate.plan.calculationPreferences(preferences);
    const Date arrival = estimate.plan.arrival;
    // Ten hours before a 9.5-hour flight's arrival is 30 minutes before take-off, so the departure
    // itself is inside the window.
    const Date from = arrival - 10 * 3600;

    const auto dates = WidgetTimeline::dates(from, jakarta, preferences, estimate);
    expectWellFormed(dates, from);

    EXPECT_TRUE(contains(dates, estimate.plan.departure));
    EXPECT_TRUE(contains(dates, arrival));
    for (const auto& event : estimate.events) {
        EXPECT_TRUE(contains(dates, event.date));
    }
    for (const auto& point : estimate.route) {
        EXPECT_TRUE(contains(dates, point.date));
    }
    // The arrival side is the Jeddah timeline started at the arrival instant, cut at the same
    // 36-hour edge as the combined list.
    for (const auto& date : WidgetTimeline::dates(arrival, arrivalPlace, arrivalPreferences)) {
        if (date < from + 129600) {
            EXPECT_TRUE(contains(dates, date));
        }
    }

    // Jeddah's own changes before the landing do not belong to this timeline: the list between `from` and
    // the arrival holds only the flight's instants and Jakarta's.
    std::set<Date> explained;
    explained.insert(estimate.plan.departure);
    for (const auto& event : estimate.events) {
        explained.insert(event.date);
    }
    for (const auto& point : estimate.route) {
        explained.insert(point.date);
    }
    const auto home = WidgetTimeline::dates(from, jakarta, preferences);
    explained.insert(home.begin(), home.end());
    int jeddahBeforeLanding = 0;
    for (const auto& date : WidgetTimeline::dates(from, arrivalPlace, arrivalPreferences)) {
        // Only Jeddah instants strictly between from and the landing that nothing else accounts
        // for are required to be absent.
        if (date > from && date < arrival && !explained.count(date)) {
            ++jeddahBeforeLanding;
            EXPECT_FALSE(contains(dates, date));
        }
    }
    EXPECT_GT(jeddahBeforeLanding, 0) << "the test must look at some of Jeddah's instants before the landing";
}

TEST(WidgetTimeline, TheWindowEndsBeforeThirtySixHoursAndFromIsListedOnce)
{
    FlightEstimate estimate = flight();
    // The route is bent so that one point falls on from, one exactly on the edge and one a second
    // inside it.
    const Date from = estimate.plan.arrival + 3600;
    estimate.route.front().date = from;
    estimate.route.back().date = from + 129600;
    estimate.route[1].date = from + 129599;

    const auto dates = WidgetTimeline::dates(from, jakarta, AppPreferences(), estimate);
    expectWellFormed(dates, from);
    // from must appear once even though the route also supplies it, the point on the edge is
    // dropped, and the one a second inside is kept.
    EXPECT_EQ(std::count(dates.begin(), dates.end(), from), 1);
    EXPECT_FALSE(contains(dates, from + 129600));
    EXPECT_TRUE(contains(dates, from + 129599));
}
