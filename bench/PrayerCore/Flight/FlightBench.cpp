// The in-flight estimator and the airport catalogue: what the planner, the refresh and the widget
// pay for a flight estimate, an aircraft position and an airport search.

#include "PrayerCore/Flight/AirportCatalog.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"
#include "PrayerCore/Localization/CoreResourceBundle.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace PrayerCore;

FlightAirport cgk() { return {"CGK", "Soekarno-Hatta", "Jakarta", "Indonesia", -6.12557, 106.6559, "Asia/Jakarta"}; }
FlightAirport jed() { return {"JED", "King Abdulaziz", "Jeddah", "Saudi Arabia", 21.679564, 39.156536, "Asia/Riyadh"}; }
FlightAirport lax() { return {"LAX", "Los Angeles", "Los Angeles", "United States", 33.9425, -118.408, "America/Los_Angeles"}; }

FlightPlan plan(FlightAirport from, FlightAirport to, double departure1970, double duration, CalculationProfile profile)
{
    FlightPlan plan;
    plan.id = UUID::random();
    plan.departureAirport = std::move(from);
    plan.arrivalAirport = std::move(to);
    plan.departure = Heliq::Date::since1970(departure1970);
    plan.arrival = plan.departure + duration;
    plan.profile = profile;
    return plan;
}

// 24 hours with the Umm al-Qura Isha interval: the longest lead, 1567 solar samples.
void BM_EstimateLongestFlight(benchmark::State& state)
{
    const FlightPlan longest = plan(jed(), lax(), 1741618800.0, 86400, CalculationProfile::ummAlQura);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FlightPrayerEngine::estimate(longest));
    }
}
BENCHMARK(BM_EstimateLongestFlight)->Unit(benchmark::kMicrosecond);

void BM_EstimateJakartaToJeddah(benchmark::State& state)
{
    const FlightPlan flight = plan(cgk(), jed(), 1749970800.0, 9 * 3600 + 600, CalculationProfile::kemenag);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FlightPrayerEngine::estimate(flight));
    }
}
BENCHMARK(BM_EstimateJakartaToJeddah)->Unit(benchmark::kMicrosecond);

void BM_Position(benchmark::State& state)
{
    const FlightPlan flight = plan(cgk(), jed(), 1749970800.0, 9 * 3600 + 600, CalculationProfile::kemenag);
    const Heliq::Date at = flight.departure + 4 * 3600;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FlightPrayerEngine::position(at, flight));
    }
}
BENCHMARK(BM_Position);

void BM_SearchShortQuery(benchmark::State& state)
{
    AirportCatalog::shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(AirportCatalog::search("jed"));
    }
}
BENCHMARK(BM_SearchShortQuery)->Unit(benchmark::kMicrosecond);

// Matches nearly every airport, so every field is compared and the result is cut to twenty.
void BM_SearchCommonQuery(benchmark::State& state)
{
    AirportCatalog::shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(AirportCatalog::search("airport"));
    }
}
BENCHMARK(BM_SearchCommonQuery)->Unit(benchmark::kMicrosecond);

// A query with a letter the index cannot fold: every field goes to the locale services.
void BM_SearchUnfoldableQuery(benchmark::State& state)
{
    AirportCatalog::shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(AirportCatalog::search("ß"));
    }
}
BENCHMARK(BM_SearchUnfoldableQuery)->Unit(benchmark::kMillisecond);

// What the first use of the catalogue costs: reading, decoding, filtering and indexing the file.
void BM_CatalogueLoad(benchmark::State& state)
{
    const auto folder = coreResourceBundle().path();
    for (auto _ : state) {
        benchmark::DoNotOptimize(AirportCatalog::Catalog::load(folder));
    }
}
BENCHMARK(BM_CatalogueLoad)->Unit(benchmark::kMillisecond);

} // namespace
