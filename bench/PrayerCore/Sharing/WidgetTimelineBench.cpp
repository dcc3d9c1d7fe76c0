// The widget timeline as the widget host asks for it: on the ground, and with an active flight (which
// adds the arrival airport's days).

#include "PrayerCore/Flight/FlightPrayerEngine.hpp"
#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Sharing/WidgetTimeline.hpp"

#include <benchmark/benchmark.h>

using namespace PrayerCore;
using Heliq::Date;

namespace {

const Place jakarta {UUID::random(), "Jakarta", -6.2088, 106.8456, "Asia/Jakarta"};

Date local(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour)
{
    // Turns a Jakarta wall-clock hour into an instant; value() requires that wall time to exist in
    // the calendar.
    return PrayerEngine::calendar(jakarta).date({year, month, day, hour, 0, 0}).value();
}

FlightEstimate flight()
{
    FlightPlan plan;
    plan.id = UUID::random();
    plan.departureAirport = {"CGK", "Soekarno-Hatta International Airport", "Jakarta", "Indonesia", -6.12557, 106.6559,
                             "Asia/Jakarta"};
    plan.arrivalAirport = {"JED", "King Abdulaziz International Airport", "Jeddah", "Saudi Arabia", 21.679564,
                           39.156536, "Asia/Riyadh"};
    plan.departure = local(2025, 3, 10, 8);
    // Arrival is 34200 s after 08:00 Jakarta time on 10 March; the estimate is computed once here,
    // not in the timed loops.
    plan.arrival = plan.departure + 9.5 * 3600;
    plan.profile = CalculationProfile::ummAlQura;
    return FlightPrayerEngine::estimate(plan);
}

void TimelineOnTheGround(benchmark::State& state)
{
    const AppPreferences preferences;
    // Starts at 09:00 with no flight passed, so only the place's own days are built.
    const Date from = local(2025, 3, 10, 9);
    for (auto _ : state) {
        benchmark::DoNotOptimize(WidgetTimeline::dates(from, jakarta, preferences));
    }
}
BENCHMARK(TimelineOnTheGround)->Unit(benchmark::kMicrosecond);

void TimelineWithAFlight(benchmark::State& state)
{
    const AppPreferences preferences;
    const std::optional<FlightEstimate> estimate = flight();
    // Starts at 07:00, an hour before the 08:00 departure, so the timeline covers the time before
    // takeoff as well as the flight's days.
    const Date from = local(2025, 3, 10, 7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(WidgetTimeline::dates(from, jakarta, preferences, estimate));
    }
}
BENCHMARK(TimelineWithAFlight)->Unit(benchmark::kMicrosecond);

} // namespace
