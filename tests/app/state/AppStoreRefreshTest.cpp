/*
 * Tests how the application store decides when to refresh: ticks that reach the next prayer or
 * local midnight, failed schedules, flight phases, saved flights, time zone changes, system
 * events, and an unusable widget store. Each test sets the fake clock and preferences on the
 * fixture's harness before or after making a store. It then drives the store through `tick`,
 * `refresh` or observer events and reads the results back from the store, the shared widget record
 * and the harness counters. `harness.settle()` must run after any event, because the store does
 * its work on the main loop rather than inside the callback.
 */
#include "tests/app/state/AppStoreFakes.hpp"

#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Flight/AirportCatalog.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"

#include <gtest/gtest.h>

using namespace AppStoreTesting;

namespace {

// Every refresh with a place writes the widget record and asks the widget center to reload once, so the
// reload count counts refreshes.
class AppStoreRefresh : public ::testing::Test {
protected:
    // Preferences are stored before any test calls `makeStore`, so the store reads them at
    // creation; tests that need other preferences store them again before making their store.
    void SetUp() override
    {
        application();
        harness.storePreferences(manualPreferences());
    }
    // Creating a store already refreshes once (the widget record exists straight after
    // `makeStore`), so tests compare against a count taken just before the step.
    int refreshes() const { return harness.widgets.reloads; }
    void tickAt(AppStore& store, Heliq::Date at)
    {
        // The clock moves first so that `tick` compares the new time against the next prayer and
        // the scheduled day.
        harness.clock.current = at;
        store.tick();
        harness.settle();
    }
    StoreHarness harness;
};

} // namespace

// One second early nothing happens; at the exact instant one refresh moves `next` past `start`; 30
// s later the new next prayer is still ahead, so the count stays at one.
TEST_F(AppStoreRefresh, ATickAfterTheNextPrayerRefreshesOnce)
{
    auto store = harness.makeStore();
    ASSERT_TRUE(store->next());
    const Heliq::Date start = store->next()->date;
    const int before = refreshes();

    tickAt(*store, start - 1);
    EXPECT_EQ(refreshes(), before);
    tickAt(*store, start);
    EXPECT_EQ(refreshes(), before + 1);
    ASSERT_TRUE(store->next());
    EXPECT_GT(store->next()->date, start);
    tickAt(*store, start + 30);
    EXPECT_EQ(refreshes(), before + 1);
}

TEST_F(AppStoreRefresh, ATickAtLocalMidnightRefreshesEvenWithTheNextPrayerAhead)
{
    auto store = harness.makeStore();
    const platform::Calendar calendar = PrayerEngine::calendar(manualJakarta());
    // Adding 86400 s to the current time and taking the start of that day in Jakarta's calendar
    // gives tomorrow's local midnight.
    const Heliq::Date midnight = *calendar.startOfDay(harness.clock.current + 86400);
    // Put the store just before midnight with Isha already behind it.
    harness.clock.current = midnight - 60;
    // Refreshing 60 s before midnight leaves tomorrow's first prayer as `next`, so only the day
    // change can cause the refresh at midnight.
    store->refresh();
    ASSERT_TRUE(store->next());
    ASSERT_GT(store->next()->date, midnight);
    const int before = refreshes();
    tickAt(*store, midnight);
    EXPECT_EQ(refreshes(), before + 1);
    EXPECT_EQ(store->lastScheduledDay(), midnight);
}

TEST_F(AppStoreRefresh, AFailureOnAnUnscheduledDayRetriesEveryTickButNotOnAScheduledDay)
{
    // An unknown zone falls back to GMT for the calendar but makes the place invalid: the schedule fails.
    {
        // A separate harness keeps the broken preferences out of the fixture's stored ones. Denied
        // location means no system place can stand in for the manual one.
        StoreHarness h;
        h.location.status = static_cast<int>(platform::LocationAuthorizationStatus::denied);
        auto store = h.makeStore();
        AppPreferences broken = manualPreferences();
        broken.manualPlace->timeZoneID = "Nowhere/Atlantis";
        store->setPreferences(broken);
        store->refresh();
        EXPECT_TRUE(store->error());
        EXPECT_FALSE(store->schedule());
        EXPECT_FALSE(store->lastScheduledDay());
        // The error is cleared so that the check after the tick sees a new error produced by the
        // retry.
        store->setError(std::nullopt);
        h.clock.current = h.clock.current + 30;
        store->tick();
        EXPECT_TRUE(store->error()) << "a day never scheduled is tried again at every tick";
    }

    // Scheduled once, then the place becomes unusable on the same day: the day stays, nothing retries.
    harness.storePreferences(manualPreferences());
    auto store = harness.makeStore();
    const auto day = store->lastScheduledDay();
    ASSERT_TRUE(day);
    AppPreferences blank = manualPreferences();
    // A name of only spaces makes the place unusable even though its coordinates and zone are
    // valid.
    blank.manualPlace->name = "   ";
    store->setPreferences(blank);
    store->refresh();
    EXPECT_EQ(store->error(), "Check the coordinates, time zone, and calculation settings.");
    EXPECT_FALSE(store->schedule());
    EXPECT_FALSE(store->next());
    EXPECT_EQ(store->lastScheduledDay(), day);
    EXPECT_FALSE(SharedData::readWidget(harness.group())) << "the record is removed again";
    store->setError(std::nullopt);
    // One hour later the store has no next prayer, so the tick has nothing to compare against and
    // does not refresh.
    tickAt(*store, harness.clock.current + 3600);
    EXPECT_FALSE(store->error()) << "an absent next prayer never triggers a refresh";
}

TEST_F(AppStoreRefresh, FlightPhasesEachRefreshOnceAndTheArrivalAirportTakesOver)
{
    AppPreferences preferences = manualPreferences();
    // Automatic location with denied authorization leaves no selected place, so the schedule can
    // only come from the flight.
    preferences.automaticLocation = true;  // no fix: no selected place
    harness.storePreferences(preferences);
    harness.location.status = static_cast<int>(platform::LocationAuthorizationStatus::denied);
    // Departure is ten minutes ahead, so the flight starts in its before-departure phase.
    const FlightPlan plan = jakartaToJeddah(harness.clock.current + 600);
    auto store = harness.makeStore();
    store->saveFlight(plan, true);
    harness.settle();
    EXPECT_EQ(store->lastFlightPhase(), FlightPhase::beforeDeparture);
    ASSERT_TRUE(store->schedule());
    EXPECT_EQ(store->schedule()->place, plan.departureAirport.place());

    int before = refreshes();
    tickAt(*store, plan.departure);
    EXPECT_EQ(refreshes(), before + 1);
    EXPECT_EQ(store->lastFlightPhase(), FlightPhase::airborne);
    EXPECT_FALSE(store->schedule());
    EXPECT_FALSE(store->next());
    EXPECT_FALSE(store->lastScheduledDay());
    EXPECT_EQ(store->hijriText(), "—");

    before = refreshes();
    // Half-hour steps cover the whole time in the air, starting 30 s after departure and stopping
    // before arrival.
    for (Heliq::Date at = plan.departure + 30; at < plan.arrival; at = at + 1800) {
        tickAt(*store, at);
    }
    EXPECT_EQ(refreshes(), before) << "nothing to refresh while airborne";

    tickAt(*store, plan.arrival);
    EXPECT_EQ(store->lastFlightPhase(), FlightPhase::arrived);
    ASSERT_TRUE(store->schedule());
    EXPECT_EQ(store->schedule()->place, plan.arrivalAirport.place());
    const auto record = SharedData::readWidget(harness.group());
    ASSERT_TRUE(record);
    // The record keeps the departure place and carries the whole plan, leaving the widgets to pick
    // the airport by time.
    EXPECT_EQ(record->place, plan.departureAirport.place()) << "the widgets switch airports themselves";
    ASSERT_TRUE(record->flight);
    EXPECT_EQ(record->flight->plan, plan);
    EXPECT_EQ(record->preferences, preferences);
}

TEST_F(AppStoreRefresh, AFlightThatCannotBeEstimatedLeavesTheSavedOneInPlace)
{
    auto store = harness.makeStore();
    const FlightPlan good = jakartaToJeddah(harness.clock.current + 86400);
    store->saveFlight(good, true);
    const auto stored = harness.standard().value(SharedData::flightKey);
    FlightPlan bad = good;
    // An arrival only 60 s after departure cannot be estimated; the check on the stored key shows
    // nothing was overwritten.
    bad.arrival = bad.departure + 60;
    store->saveFlight(bad, true);
    EXPECT_TRUE(store->error());
    ASSERT_TRUE(store->savedFlight());
    EXPECT_EQ(store->savedFlight()->plan, good);
    EXPECT_TRUE(store->activeFlight());
    EXPECT_EQ(harness.standard().value(SharedData::flightKey), stored);

    // Saving the same plan with `false` turns it inactive but keeps it saved, in the store and in
    // the standard defaults.
    store->saveFlight(good, false);
    EXPECT_FALSE(store->activeFlight());
    EXPECT_EQ(SharedData::loadFlight(harness.standard())->isActive, false);
    store->removeFlight();
    EXPECT_FALSE(store->savedFlight());
    EXPECT_FALSE(harness.standard().value(SharedData::flightKey));
}

TEST_F(AppStoreRefresh, AZoneChangeStampsTheSystemPlaceAndSendsNoSecondRequest)
{
    AppPreferences preferences = manualPreferences();
    preferences.automaticLocation = true;
    harness.storePreferences(preferences);
    auto store = harness.makeStore();
    // Automatic location makes `makeStore` send exactly one location request; answering it near
    // Jakarta creates the system place.
    ASSERT_EQ(harness.location.locationRequests, 1);
    harness.location.answer({{-6.2, 106.8, 50, harness.clock.current}});
    harness.settle();
    ASSERT_TRUE(store->systemPlace());
    const UUID id = store->systemPlace()->id;

    // A new request is outstanding when the zone changes.
    harness.clock.current = harness.clock.current + 7200;
    store->requestLocation();
    ASSERT_EQ(harness.location.locationRequests, 2);
    harness.zone = "Asia/Makassar";
    harness.observers.send(platform::SystemEvent::timeZoneChanged);
    harness.settle();
    EXPECT_EQ(store->systemPlace()->timeZoneID, "Asia/Makassar");
    // The zone change rewrites the existing system place, keeping its id, and the schedule follows
    // it; the request count stays at two.
    EXPECT_EQ(store->systemPlace()->id, id);
    EXPECT_EQ(store->schedule()->place.timeZoneID, "Asia/Makassar");
    EXPECT_EQ(harness.location.locationRequests, 2);
}

TEST_F(AppStoreRefresh, WakeAndSessionAndClockEventsRefresh)
{
    auto store = harness.makeStore();
    for (platform::SystemEvent event : {platform::SystemEvent::didWake, platform::SystemEvent::sessionDidBecomeActive,
                                        platform::SystemEvent::clockChanged, platform::SystemEvent::timeZoneChanged}) {
        const int before = refreshes();
        // Each event moves the clock six hours, so `now()` matching the clock shows the refresh
        // read the new time.
        harness.clock.current = harness.clock.current + 6 * 3600;
        harness.observers.send(event);
        EXPECT_EQ(refreshes(), before) << "the operation runs on the main loop, not inside the callback";
        harness.settle();
        EXPECT_EQ(refreshes(), before + 1);
        EXPECT_EQ(store->now(), harness.clock.current);
    }
}

TEST_F(AppStoreRefresh, WithoutTheAppGroupStoreNothingIsWrittenOrReloaded)
{
    // Without the app group, the store reports widgets unavailable and neither writes the file nor
    // asks for a reload.
    harness.groupAvailable = false;
    auto store = harness.makeStore();
    store->refresh();
    EXPECT_FALSE(store->widgetAvailable());
    EXPECT_EQ(harness.widgets.reloads, 0);
    EXPECT_FALSE(std::filesystem::exists(harness.group().file()));
    EXPECT_FALSE(store->error());
}

TEST_F(AppStoreRefresh, AWidgetRecordThatCannotBeWrittenIsReportedWithoutAReload)
{
    // A directory at the record's file path makes the write fail; `rfind(..., 0) == 0` checks that
    // the error starts with the prefix.
    std::filesystem::create_directory(harness.group().file());
    auto store = harness.makeStore();
    ASSERT_TRUE(store->error());
    EXPECT_EQ(store->error()->rfind("Could not update widgets: ", 0), 0u) << *store->error();
    EXPECT_EQ(harness.widgets.reloads, 0);
    EXPECT_TRUE(store->widgetAvailable());
}

TEST_F(AppStoreRefresh, NoPlaceWithdrawsTheRecordAndTheReminders)
{
    AppPreferences preferences = manualPreferences();
    preferences.notificationsEnabled = true;
    harness.storePreferences(preferences);
    auto store = harness.makeStore();
    harness.settle();
    EXPECT_FALSE(harness.notifications.center.pending.empty());
    EXPECT_TRUE(SharedData::readWidget(harness.group()));

    // Removing the manual place and saving clears the pending reminders and the widget record. The
    // store shows a prompt instead of an error.
    preferences.manualPlace.reset();
    store->setPreferences(preferences);
    store->savePreferences();
    harness.settle();
    EXPECT_FALSE(store->schedule());
    EXPECT_FALSE(store->error());
    EXPECT_TRUE(harness.notifications.center.pending.empty());
    EXPECT_FALSE(SharedData::readWidget(harness.group()));
    EXPECT_EQ(store->reminderMessage().key, "Choose a location to schedule reminders.");
}
