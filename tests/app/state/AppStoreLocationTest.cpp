/*
 * Checks how the application store turns fake location answers into a system place: which fixes it
 * accepts, how it reports refusals, permission changes and failures, how late reverse-geocoding
 * answers are matched to the current fix, and when the periodic tick asks again. Each test builds
 * a store from a StoreHarness whose fake location service, geocoder and clock the test drives by
 * hand, so a request only ends when the test calls answer, fail or changeAuthorization. The
 * fixture turns on automatic location before the store is made, so makeStore itself sends the
 * first request.
 */
#include "tests/app/state/AppStoreFakes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace AppStoreTesting;
using platform::LocationAuthorizationStatus;

namespace {

// Message keys compared against locationMessage().key; shared because several cases expect the
// same text.
const char* const noFix = "No recent location fix. Try again or add a location.";
const char* const unavailable =
    "Location permission is unavailable. Add a manual location or enable access in System Settings.";

// Builds a placemark with exactly one optional string member set, chosen by pointer to member, so
// a test can show which single field the store uses for a name and which it ignores.
platform::Placemark placemark(std::optional<std::string> platform::Placemark::*field, const char* value)
{
    platform::Placemark result;
    result.*field = std::string(value);
    return result;
}

class AppStoreLocation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Called before any store is made in every test of this fixture.
        application();
        AppPreferences preferences;
        // With automatic location on, makeStore sends a request at once; the tests below rely on
        // that first request being outstanding.
        preferences.automaticLocation = true;
        harness.storePreferences(preferences);
    }
    // A fix at fixed coordinates whose timestamp is ageSeconds before the harness clock; a
    // negative age puts it in the future, e.g. fix(-599) is stamped 599 seconds ahead.
    platform::Location fix(double ageSeconds, double accuracy = 50) const
    {
        return {-6.2, 106.8, accuracy, harness.clock.current - ageSeconds};
    }
    StoreHarness harness;
};

} // namespace

TEST_F(AppStoreLocation, TheFixFilter)
{
    struct Case {
        const char* name;
        std::vector<platform::Location> locations;
        bool accepted;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Captured so every case's own harness can use the fixture's clock, since fix() stamps times
    // from the fixture harness.
    const Heliq::Date now = harness.clock.current;
    // The cases put the freshness limit at 600 seconds in both directions (599 passes, 600 fails),
    // reject negative or NaN accuracy and NaN times, and judge only the last location of a list.
    const std::vector<Case> cases {
        {"accuracy exactly 0", {fix(10, 0)}, true},
        {"accuracy -1", {fix(10, -1)}, false},
        {"599 seconds old", {fix(599)}, true},
        {"600 seconds old", {fix(600)}, false},
        {"599 seconds ahead", {fix(-599)}, true},
        {"600 seconds ahead", {fix(-600)}, false},
        {"no locations", {}, false},
        {"only the last one counts", {fix(10), fix(900)}, false},
        {"NaN accuracy", {fix(10, nan)}, false},
        {"NaN time stamp", {{-6.2, 106.8, 10, Heliq::Date::sinceReferenceDate(nan)}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness h;
        // Without this the per-case clock would differ from the one fix() used, and the ages in
        // the case names would not hold.
        h.clock.current = now;
        h.storePreferences(AppPreferences());
        auto store = h.makeStore();
        // Even default preferences make the new store ask for a location, so each case starts with
        // a request outstanding.
        ASSERT_TRUE(store->locationBusy());
        h.location.answer(c.locations);
        EXPECT_FALSE(store->locationBusy());
        EXPECT_EQ(store->systemPlace().has_value(), c.accepted);
        // A refused fix leaves no timestamp and shows the no-fix message rather than the waiting
        // one.
        if (!c.accepted) {
            EXPECT_EQ(store->locationMessage().key, noFix);
            EXPECT_FALSE(store->locationUpdatedAt());
        }
    }
}

TEST_F(AppStoreLocation, AnAcceptedFixBecomesTheSystemPlace)
{
    auto store = harness.makeStore();
    // An accuracy of 65.9 is shown as 65, so the message drops the fraction instead of rounding to
    // 66.
    const platform::Location location = fix(30, 65.9);
    harness.location.answer({location});
    ASSERT_TRUE(store->systemPlace());
    // Before any reverse-geocoding answer the place carries the generic name; the coordinates map
    // to the Jakarta time zone.
    EXPECT_EQ(store->systemPlace()->name, "Current location");
    EXPECT_EQ(store->systemPlace()->latitude, -6.2);
    EXPECT_EQ(store->systemPlace()->timeZoneID, "Asia/Jakarta");
    EXPECT_EQ(store->locationUpdatedAt(), location.timestamp);
    EXPECT_EQ(store->locationMessage(), AppMessage("System location · ±{accuracy} m", {{"accuracy", "65"}}));
    ASSERT_TRUE(store->schedule());
    // An accepted fix also rebuilds the schedule around the new place.
    EXPECT_EQ(store->schedule()->place, *store->systemPlace());
}

TEST_F(AppStoreLocation, CoordinatesOutOfRangeOrNaNAreIgnored)
{
    auto store = harness.makeStore();
    // A NaN latitude, a latitude of 91 (beyond 90) and a longitude of 180.5 (beyond 180) are each
    // dropped without changing the status line or queuing a geocoder lookup.
    harness.location.answer({{std::numeric_limits<double>::quiet_NaN(), 10, 10, harness.clock.current}});
    harness.location.answer({{91, 10, 10, harness.clock.current}});
    harness.location.answer({{10, 180.5, 10, harness.clock.current}});
    EXPECT_FALSE(store->systemPlace());
    EXPECT_EQ(store->locationMessage().key, "Finding your location…") << "the status line keeps its text";
    EXPECT_TRUE(harness.geocoder.waiting.empty());
}

TEST_F(AppStoreLocation, ASecondRequestWhileOneIsOutstandingChangesNothing)
{
    auto store = harness.makeStore();
    ASSERT_EQ(harness.location.locationRequests, 1);
    const auto attempt = store->lastLocationAttempt();
    // Moving the clock and clearing the error rule out both as reasons to refuse, so only the
    // outstanding request can explain why nothing is sent.
    harness.clock.current = harness.clock.current + 60;
    store->setError(std::nullopt);
    store->requestLocation();
    EXPECT_EQ(harness.location.locationRequests, 1);
    EXPECT_EQ(store->lastLocationAttempt(), attempt);
}

TEST_F(AppStoreLocation, RequestsExplainWhyTheyCannotBeSent)
{
    struct Case {
        bool servicesEnabled;
        int status;
        std::string message;
        int permissionRequests;
        bool wants;
    };
    // Status values are raw integers: with services off nothing is asked and the store stops
    // wanting a location; only status 0 prompts for permission; only status 4 with services on
    // leaves a request busy.
    const std::vector<Case> cases {
        {false, 3, "Location Services are disabled. Enable them in System Settings or add a manual location.", 0, false},
        {true, 1, unavailable, 0, true},
        {true, 2, unavailable, 0, true},
        {true, 0, "Waiting for location permission…", 1, true},
        {true, 7, "Location is unavailable. Add a manual location.", 0, true},
        {true, 4, "Finding your location…", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        StoreHarness h;
        h.location.servicesEnabled = c.servicesEnabled;
        h.location.status = c.status;
        auto store = h.makeStore();
        store->requestLocation();
        EXPECT_EQ(store->locationMessage().key, c.message);
        EXPECT_EQ(h.location.permissionRequests, c.permissionRequests);
        EXPECT_EQ(store->wantsLocation(), c.wants);
        EXPECT_EQ(store->locationBusy(), c.status == 4 && c.servicesEnabled);
    }
}

TEST_F(AppStoreLocation, ADeniedPermissionWhileWaitingForTheAnswerForgetsTheSystemPlace)
{
    auto store = harness.makeStore();
    harness.location.answer({fix(0)});
    ASSERT_TRUE(store->systemPlace());
    ASSERT_TRUE(store->schedule());

    // Puts the store back into waiting for a permission answer while it still holds a place.
    harness.location.status = static_cast<int>(LocationAuthorizationStatus::notDetermined);
    store->requestLocation();
    ASSERT_TRUE(store->wantsLocation());
    // A denial while waiting drops the place, its time and the schedule built on it, yet the store
    // still wants a location for later.
    harness.location.changeAuthorization(LocationAuthorizationStatus::denied);
    EXPECT_FALSE(store->systemPlace());
    EXPECT_FALSE(store->locationUpdatedAt());
    EXPECT_FALSE(store->locationBusy());
    EXPECT_FALSE(store->schedule()) << "the refresh found no place";
    EXPECT_EQ(store->locationMessage().key, unavailable);
    EXPECT_TRUE(store->wantsLocation());
}

TEST_F(AppStoreLocation, AGrantedPermissionRepeatsTheWaitingRequest)
{
    harness.location.status = static_cast<int>(LocationAuthorizationStatus::notDetermined);
    auto store = harness.makeStore();
    store->requestLocation();
    // No request is sent until permission is known; granting it sends the waiting one exactly
    // once.
    EXPECT_EQ(harness.location.locationRequests, 0);
    harness.location.changeAuthorization(LocationAuthorizationStatus::authorizedWhenInUse);
    EXPECT_EQ(harness.location.locationRequests, 1);
    EXPECT_TRUE(store->locationBusy());
}

TEST_F(AppStoreLocation, FailuresAreReportedInTheStatusLineOnly)
{
    auto store = harness.makeStore();
    // With no place yet the failure advises a manual location; the store error stays empty because
    // failures go to the status line only.
    harness.location.fail();
    EXPECT_EQ(store->locationMessage().key, "Location lookup failed. Add a manual location.");
    EXPECT_FALSE(store->error());
    store->requestLocation();
    harness.location.answer({fix(0)});
    // Once a fix is held, a later failure keeps that place and says so instead.
    store->requestLocation();
    harness.location.fail();
    EXPECT_EQ(store->locationMessage().key, "Location lookup failed. Using the last location from this session.");
    EXPECT_TRUE(store->systemPlace());
}

TEST_F(AppStoreLocation, OnlyTheLatestFixCanBeNamed)
{
    auto store = harness.makeStore();
    harness.location.answer({fix(0)});
    // Each accepted fix queues its own lookup, so two are waiting by the check below.
    harness.settle();
    store->requestLocation();
    harness.location.answer({{21.42, 39.83, 20, harness.clock.current}});
    harness.settle();
    ASSERT_EQ(harness.geocoder.waiting.size(), 2u);
    // The place's id marks which fix the late answers must match.
    const UUID second = store->systemPlace()->id;

    // The first fix's answer arrives late: its place was replaced.
    harness.geocoder.answer(0, {placemark(&platform::Placemark::locality, "Jakarta")});
    harness.settle();
    EXPECT_EQ(store->systemPlace()->name, "Current location");

    // An administrative-area answer for the current fix renames the place in place, keeping its
    // id, and the schedule follows the new name.
    harness.geocoder.answer(1, {placemark(&platform::Placemark::administrativeArea, "Makkah Province")});
    harness.settle();
    EXPECT_EQ(store->systemPlace()->name, "Makkah Province");
    EXPECT_EQ(store->systemPlace()->id, second);
    EXPECT_EQ(store->schedule()->place.name, "Makkah Province");
}

TEST_F(AppStoreLocation, AFailedOrEmptyLookupKeepsTheName)
{
    auto store = harness.makeStore();
    harness.location.answer({fix(0)});
    harness.settle();
    // A failed lookup leaves the generic name in place.
    harness.geocoder.failAt(0);
    harness.settle();
    EXPECT_EQ(store->systemPlace()->name, "Current location");

    store->requestLocation();
    harness.location.answer({fix(0)});
    harness.settle();
    // A placemark with only a country set is not used as a name.
    harness.geocoder.answer(1, {placemark(&platform::Placemark::country, "Indonesia")});
    harness.settle();
    EXPECT_EQ(store->systemPlace()->name, "Current location");
}

TEST_F(AppStoreLocation, TheTickAsksForAFixWhenOneIsDue)
{
    auto store = harness.makeStore();
    harness.location.answer({fix(0)});
    harness.settle();
    const int requests = harness.location.locationRequests;
    // Half an hour after a fix the tick does nothing; a full hour after it, the tick sends one
    // request.
    harness.clock.current = harness.clock.current + 1800;
    store->tick();
    EXPECT_EQ(harness.location.locationRequests, requests) << "a fix half an hour old is fresh enough";
    harness.clock.current = harness.clock.current + 1800;
    store->tick();
    EXPECT_EQ(harness.location.locationRequests, requests + 1);

    harness.location.answer({fix(0)});
    // The status is changed directly on the fake, without a changeAuthorization notice, before a
    // two-hour wait.
    harness.location.status = static_cast<int>(LocationAuthorizationStatus::authorizedWhenInUse);
    harness.clock.current = harness.clock.current + 7200;
    store->tick();
    EXPECT_EQ(harness.location.locationRequests, requests + 1) << "the tick never asks without permission for good";
}
