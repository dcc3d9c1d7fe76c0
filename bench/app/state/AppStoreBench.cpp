// The store's steady-state costs: the 30-second tick when nothing is due, and a full refresh (schedule,
// next prayer, widget record, reminder plan and its replacement in the notification center).
#include "tests/app/state/AppStoreFakes.hpp"

#include "PrayerCore/Flight/AirportCatalog.hpp"

#include <benchmark/benchmark.h>

using namespace AppStoreTesting;

namespace {

std::unique_ptr<AppStore> ordinaryStore(StoreHarness& harness)
{
    application();
    // The preferences are stored before the store is made so that it reads them at start; settle
    // then runs the startup work, leaving the store in steady state.
    AppPreferences preferences = manualPreferences();
    preferences.notificationsEnabled = true;
    harness.storePreferences(preferences);
    auto store = harness.makeStore();
    harness.settle();
    return store;
}

void BM_TickThatChangesNothing(benchmark::State& state)
{
    StoreHarness harness;
    auto store = ordinaryStore(harness);
    for (auto _ : state) {
        store->tick();
    }
    // The startup refresh accounts for the single expected reload; any more means a tick
    // refreshed, and the run is reported as an error instead of a timing.
    if (harness.widgets.reloads != 1) {
        state.SkipWithError("the tick refreshed");
    }
}
BENCHMARK(BM_TickThatChangesNothing);

void BM_RefreshAtAnOrdinaryPlace(benchmark::State& state)
{
    StoreHarness harness;
    auto store = ordinaryStore(harness);
    for (auto _ : state) {
        store->refresh();
        harness.settle();
    }
}
BENCHMARK(BM_RefreshAtAnOrdinaryPlace)->Unit(benchmark::kMicrosecond);

void BM_RefreshWithAnActiveFlight(benchmark::State& state)
{
    StoreHarness harness;
    auto store = ordinaryStore(harness);
    FlightPlan plan;
    plan.id = UUID::random();
    plan.departureAirport = *AirportCatalog::airport("CGK");
    plan.arrivalAirport = *AirportCatalog::airport("JED");
    // Departure is an hour after the harness clock and arrival 9 h 10 min (33000 s) later; the
    // flight is saved and settled before timing, so each refresh includes it.
    plan.departure = harness.clock.current + 3600;
    plan.arrival = plan.departure + 9 * 3600 + 600;
    store->saveFlight(plan, true);
    harness.settle();
    for (auto _ : state) {
        store->refresh();
        harness.settle();
    }
}
BENCHMARK(BM_RefreshWithAnActiveFlight)->Unit(benchmark::kMicrosecond);

} // namespace
