// The flight widget and the flight layout: phases, status column, upcoming prayers, families.

#include "widgets/Selvane/FlightPlannerWidgetView.hpp"
#include "widgets/Selvane/FlightWidgetContent.hpp"

#include "PrayerCore/Flight/FlightClock.hpp"
#include "widgets/widgetkit/TextTimer.hpp"
#include "widgets/widgetkit/WidgetModifiers.hpp"
#include "tests/widgets/WidgetTestSupport.hpp"

#include <QLayout>

#include <gtest/gtest.h>

using namespace PrayerCore;
using namespace Selvane;
using namespace widget_test;
using WidgetKit::WidgetFamily;

namespace {

// Creates the application first because widgets cannot be built without it. The environment is
// dated at the entry's instant, so countdowns are measured from `entry.date`.
std::unique_ptr<FlightPlannerWidgetView> view(const PrayerEntry& entry, WidgetFamily family = WidgetFamily::systemMedium)
{
    application();
    return std::make_unique<FlightPlannerWidgetView>(entry, environment(family, entry.date));
}

// Null when the layout has no countdown; callers assert non-null before reading it.
const WidgetKit::TextTimer* countdown(const QWidget* widget)
{
    return widget->findChild<WidgetKit::TextTimer*>("countdown");
}

// Gives an empty list when the upcoming row is absent, so a missing row and an empty row look the
// same.
QStringList upcomingTitles(const QWidget* widget)
{
    QStringList titles;
    if (const auto* row = widget->findChild<QWidget*>("upcomingPrayers")) {
        for (const auto* label : row->findChildren<QLabel*>("upcomingTitle")) {
            titles << label->text();
        }
    }
    return titles;
}

} // namespace

TEST(FlightWidgetViewsTest, EveryPhaseShowsTheFlightLayout)
{
    const FlightEstimate estimate = flight();
    const FlightPlan& plan = estimate.plan;
    const WidgetContext context = record(estimate);
    // Boundaries fall on the later phase: exactly at departure is already in flight, and exactly
    // at arrival is already arrived. The upcoming list appears only before arrival.
    const struct {
        const char* name;
        Heliq::Date date;
        const char* phase;
        bool upcoming;
    } cases[] = {
        {"an hour before departure", plan.departure - 3600, "Flight scheduled", true},
        {"exactly at departure", plan.departure, "In flight · estimated", true},
        {"exactly at arrival", plan.arrival, "Arrived · airport times", false},
        {"a day after arrival", plan.arrival + 86400, "Arrived · airport times", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto widget = view(PrayerEntry::make(c.date, context));
        EXPECT_TRUE(has(widget.get(), "flightContent"));
        EXPECT_EQ(textOf(widget.get(), "route"), "CGK → JED");
        // The route text must be marked privacy-sensitive in every phase, not only before
        // departure.
        EXPECT_TRUE(WidgetKit::isPrivacySensitive(widget->findChild<QWidget*>("route")));
        EXPECT_EQ(textOf(widget.get(), "phase"), c.phase);
        EXPECT_EQ(has(widget.get(), "upcomingPrayers"), c.upcoming);
        EXPECT_EQ(WidgetKit::widgetURLOf(widget.get()), "orvessa://flight");
    }
}

TEST(FlightWidgetViewsTest, BeforeDepartureCountsDownToTheDepartureInItsClock)
{
    const FlightEstimate estimate = flight();
    // 5400 seconds before departure, so the countdown reads 1:30:00. The status time is formatted
    // in the departure clock with the record's preferences.
    const PrayerEntry entry = PrayerEntry::make(estimate.plan.departure - 5400, record(estimate));
    const auto widget = view(entry);
    EXPECT_EQ(textOf(widget.get(), "statusTitle"), "Departure time");
    EXPECT_EQ(textOf(widget.get(), "statusTime"),
              QString::fromStdString(format(FlightClock::departure, estimate.plan.departure, estimate.plan,
                                            entry.context->preferences, false)));
    ASSERT_NE(countdown(widget.get()), nullptr);
    EXPECT_EQ(countdown(widget.get())->text(), "1:30:00");
}

TEST(FlightWidgetViewsTest, InFlightShowsTheNextPrayerInUTCAndAtMostThreeUpcoming)
{
    const FlightEstimate estimate = flight();
    // Sunrise events are dropped because the status column and upcoming list count only obligatory
    // prayers.
    std::vector<FlightPrayerEvent> obligatory;
    for (const auto& event : estimate.events) {
        if (event.prayer != Prayer::sunrise) {
            obligatory.push_back(event);
        }
    }
    // Without this guard, `obligatory.front()` and `obligatory.size() - 1` below would be invalid.
    ASSERT_FALSE(obligatory.empty()) << "the fixture flight must see a prayer on board";

    // Just after departure every prayer is still to come; at most three are listed.
    const PrayerEntry early = PrayerEntry::make(estimate.plan.departure, record(estimate));
    const auto widget = view(early);
    EXPECT_EQ(textOf(widget.get(), "statusTitle"), QString::fromStdString(title(obligatory.front().prayer, AppLanguage::english())));
    EXPECT_EQ(textOf(widget.get(), "statusTime"),
              QString::fromStdString(format(FlightClock::utc, obligatory.front().date, estimate.plan,
                                            early.context->preferences, false)));
    // The count is capped at three, so a flight with five obligatory events shows three and one
    // with two shows two.
    EXPECT_EQ(upcomingTitles(widget.get()).size(), static_cast<qsizetype>(std::min<std::size_t>(obligatory.size(), 3)));

    // An event exactly at the entry's instant is no longer upcoming, nor the status column's prayer.
    const auto later = FlightWidgetContent::upcomingPrayers(estimate, obligatory.front().date);
    // Asking from the first prayer's own instant excludes it, so one fewer is counted before the
    // cap of three applies.
    EXPECT_EQ(later.size(), std::min<std::size_t>(obligatory.size() - 1, 3));
    const auto next = FlightWidgetContent::nextPrayer(PrayerEntry::make(obligatory.front().date, record(estimate)), estimate);
    // Passes when there is no next prayer or when the next one is strictly later than the first
    // obligatory event.
    EXPECT_TRUE(!next || next->date > obligatory.front().date);
}

TEST(FlightWidgetViewsTest, ThreeOfFourUpcomingPrayers)
{
    FlightEstimate estimate = flight();
    // Four obligatory prayers and a sunrise still to come, in list order.
    const Heliq::Date t = estimate.plan.departure;
    // Sunrise sits between fajr and dhuhr to check that it is skipped without taking a place.
    // Maghrib is the fourth obligatory prayer and must fall to the cap.
    estimate.events = {
        {Prayer::fajr, t + 600, 0, 100, 290},     {Prayer::sunrise, t + 1200, 0, 100, 290},
        {Prayer::dhuhr, t + 7200, 0, 90, 290},    {Prayer::asr, t + 14400, 0, 80, 290},
        {Prayer::maghrib, t + 21600, 0, 70, 290},
    };
    const auto upcoming = FlightWidgetContent::upcomingPrayers(estimate, t);
    ASSERT_EQ(upcoming.size(), 3u);
    EXPECT_EQ(upcoming[0].prayer, Prayer::fajr);
    EXPECT_EQ(upcoming[1].prayer, Prayer::dhuhr);
    EXPECT_EQ(upcoming[2].prayer, Prayer::asr);

    const auto widget = view(PrayerEntry::make(t, record(estimate)));
    EXPECT_EQ(upcomingTitles(widget.get()), QStringList({"Fajr", "Dhuhr", "Asr"}));
}

// With no events on board, the column falls back to the arrival. Its countdown from an hour after
// departure reads 8:30:00, which holds only if the fixture's flight lasts nine and a half hours.
TEST(FlightWidgetViewsTest, NoPrayerBeforeLandingCountsDownToTheArrival)
{
    FlightEstimate estimate = flight();
    estimate.events.clear();
    const PrayerEntry entry = PrayerEntry::make(estimate.plan.departure + 3600, record(estimate));
    const auto widget = view(entry);
    EXPECT_EQ(textOf(widget.get(), "statusTitle"), "No prayer starts before landing.");
    EXPECT_EQ(textOf(widget.get(), "statusTime"),
              QString::fromStdString(format(FlightClock::arrival, estimate.plan.arrival, estimate.plan,
                                            entry.context->preferences, false)));
    ASSERT_NE(countdown(widget.get()), nullptr);
    // The countdown is bounded by the arrival, so it stops there rather than running past it.
    EXPECT_EQ(countdown(widget.get())->upperBound(), estimate.plan.arrival);
    EXPECT_EQ(countdown(widget.get())->text(), "8:30:00");
}

TEST(FlightWidgetViewsTest, AfterArrivalTheGroundPrayerIsShownInUTC)
{
    const FlightEstimate estimate = flight();
    const PrayerEntry entry = PrayerEntry::make(estimate.plan.arrival, record(estimate));
    ASSERT_TRUE(entry.next);
    const auto widget = view(entry);
    EXPECT_EQ(textOf(widget.get(), "statusTitle"), QString::fromStdString(title(entry.next->prayer, AppLanguage::english())));
    EXPECT_EQ(textOf(widget.get(), "statusTime"),
              QString::fromStdString(format(FlightClock::utc, entry.next->date, estimate.plan,
                                            entry.context->preferences, false)));
    // The formatted zone may be spelled either "UTC" or "GMT", so both are accepted.
    EXPECT_TRUE(textOf(widget.get(), "statusTime").contains("UTC") || textOf(widget.get(), "statusTime").contains("GMT"));

    // Without a next prayer the title falls back to a prompt. Once an error text is set, that text
    // is shown instead.
    PrayerEntry withoutNext = entry;
    withoutNext.next.reset();
    EXPECT_EQ(textOf(view(withoutNext).get(), "statusTitle"), "Open app to update location");
    withoutNext.error = PrayerError(PrayerError::unavailable).errorDescription();
    EXPECT_EQ(textOf(view(withoutNext).get(), "statusTitle"), QString::fromStdString(*withoutNext.error));
}

TEST(FlightWidgetViewsTest, SmallFamilyHasNeitherQiblaNorUpcomingPrayers)
{
    const FlightEstimate estimate = flight();
    const PrayerEntry entry = PrayerEntry::make(estimate.plan.departure + 600, record(estimate));
    const auto small = view(entry, WidgetFamily::systemSmall);
    EXPECT_FALSE(has(small.get(), "qibla"));
    EXPECT_FALSE(has(small.get(), "upcomingPrayers"));
    const auto medium = view(entry, WidgetFamily::systemMedium);
    EXPECT_TRUE(has(medium.get(), "qibla"));
}

TEST(FlightWidgetViewsTest, WithoutFlightTheEmptyStateInTheRecordsLanguage)
{
    // A fixed local noon at the fixture place; only the absent or empty flight record matters
    // here.
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    EXPECT_EQ(textOf(view(PrayerEntry::make(now, std::nullopt)).get(), "emptyTitle"), "Flight planner");
    // The empty state follows the record's language, here Indonesian, not a default.
    const auto widget = view(PrayerEntry::make(now, record(std::nullopt, AppLanguage::indonesian())));
    EXPECT_EQ(textOf(widget.get(), "emptyTitle"), "Perencana penerbangan");
    EXPECT_FALSE(has(widget.get(), "flightContent"));
}

// Before departure the place is the origin and from arrival on it is the destination. Four hours
// in, it is a point on the way whose latitude differs from the origin's and whose time zone is
// "UTC".
TEST(FlightWidgetViewsTest, CurrentPlaceFollowsThePhase)
{
    const FlightEstimate estimate = flight();
    EXPECT_EQ(FlightWidgetContent::currentPlace(estimate, estimate.plan.departure - 1), cgk().place());
    EXPECT_EQ(FlightWidgetContent::currentPlace(estimate, estimate.plan.arrival), jed().place());
    const Place midway = FlightWidgetContent::currentPlace(estimate, estimate.plan.departure + 4 * 3600);
    EXPECT_NE(midway.latitude, cgk().latitude);
    EXPECT_EQ(midway.timeZoneID, "UTC");
}
