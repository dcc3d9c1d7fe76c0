// A timeline request as the host makes it: read the record (given here), compute the change instants for
// 36 hours and build one entry for each.

#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"
#include "widgets/Selvane/PrayerProvider.hpp"

#include <benchmark/benchmark.h>

using namespace PrayerCore;

namespace {

const Place jakarta {UUID::random(), "Jakarta", -6.2088, 106.8456, "Asia/Jakarta"};

Heliq::Date local(int hour)
{
    // Turns the given hour on the code's fixed day, in Jakarta's zone, into an instant through the
    // place's calendar; value() expects that wall time to exist.
    return PrayerEngine::calendar(jakarta).date({2025, 3, 10, hour, 0, 0}).value();
}

WidgetContext record(bool withFlight)
{
    std::optional<FlightEstimate> estimate;
    if (withFlight) {
        FlightPlan plan;
        plan.id = UUID::random();
        plan.departureAirport = {"CGK", "Soekarno-Hatta International Airport", "Jakarta", "Indonesia", -6.12557, 106.6559, "Asia/Jakarta"};
        plan.arrivalAirport = {"JED", "King Abdulaziz International Airport", "Jeddah", "Saudi Arabia", 21.679564, 39.156536, "Asia/Riyadh"};
        plan.departure = local(8);
        // Arrival is 9.5 hours after departure, added in seconds: 9.5 × 3600 = 34200.
        plan.arrival = plan.departure + 9.5 * 3600;
        estimate = FlightPrayerEngine::estimate(plan);
    }
    // The stored record as written at 06:00 local time, carrying a flight estimate only when one
    // was asked for.
    return {jakarta, AppPreferences(), local(6), estimate};
}

void timelineRequest(benchmark::State& state)
{
    const bool withFlight = state.range(0) != 0;
    const WidgetContext stored = record(withFlight);
    // The request comes 1800 seconds, half an hour, after the record was stored.
    const Heliq::Date now = local(6) + 1800;
    // The provider reads the clock and the stored record through these two callbacks, here fixed
    // to now and to stored.
    const Selvane::PrayerProvider provider({[now] { return now; }, [stored] { return std::optional(stored); }});
    const auto context = WidgetKit::TimelineProviderContext::forFamily(WidgetKit::WidgetFamily::systemMedium);
    std::size_t entries = 0;
    for (auto _ : state) {
        provider.getTimeline(context, [&](WidgetKit::Timeline<Selvane::PrayerEntry> timeline) {
            // Keeps the entry count of the last timeline built, which is reported as a counter
            // after the loop.
            entries = timeline.entries.size();
            benchmark::DoNotOptimize(timeline);
        });
    }
    state.counters["entries"] = static_cast<double>(entries);
}

} // namespace

// Arg 0 times the request without a flight and Arg 1 with one.
BENCHMARK(timelineRequest)->Arg(0)->Arg(1)->ArgNames({"flight"})->Unit(benchmark::kMillisecond);
