/*
 * Times ReminderPlanner::reminders for Jakarta with notifications and the imsak reminder switched
 * on, once with no flight and once with a nine-and-a-half-hour Jakarta-to-Jeddah flight carrying
 * three in-flight events. All inputs are built outside the timed loop, so only the planning is
 * measured.
 */
#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Reminders/ReminderPlanner.hpp"

#include <benchmark/benchmark.h>

using namespace PrayerCore;

namespace {

const Place jakarta{UUID(), "Jakarta", -6.2088, 106.8456, "Asia/Jakarta"};

AppPreferences preferences()
{
    AppPreferences result;
    result.notificationsEnabled = true;
    result.imsakEnabled = true;
    return result;
}

Heliq::Date after()
{
    // The dereference assumes that 08:00 on 1 March 2025 exists in Jakarta's calendar; both
    // benchmarks plan from that instant.
    return *PrayerEngine::calendar(jakarta).date(Heliq::DateComponents{2025, 3, 1, 8, 0, 0});
}

// Four days at the place.
void BM_RemindersWithoutFlight(benchmark::State& state)
{
    const AppPreferences settings = preferences();
    const Heliq::Date start = after();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReminderPlanner::reminders(start, jakarta, settings, std::nullopt));
}
BENCHMARK(BM_RemindersWithoutFlight);

// Four days at the place, four at the arrival airport, and the in-flight starts.
void BM_RemindersWithFlight(benchmark::State& state)
{
    const AppPreferences settings = preferences();
    const Heliq::Date start = after();
    FlightEstimate flight;
    flight.plan.id = UUID::random();
    flight.plan.departureAirport = {"CGK", "Soekarno-Hatta International Airport", "Jakarta", "Indonesia",
                                    -6.1256, 106.6559, "Asia/Jakarta"};
    flight.plan.arrivalAirport = {"JED", "King Abdulaziz International Airport", "Jeddah", "Saudi Arabia",
                                  21.6796, 39.1565, "Asia/Riyadh"};
    flight.plan.departure = start + 4 * 3600.0;
    // Departure is 4 h after start and arrival 9.5 h (34200 s) later; the three events at 0.5 h, 4
    // h and 7 h after departure all fall inside that span.
    flight.plan.arrival = flight.plan.departure + 9.5 * 3600.0;
    flight.events = {{Prayer::dhuhr, flight.plan.departure + 1800.0, -3, 100, 295},
                     {Prayer::asr, flight.plan.departure + 4 * 3600.0, 5, 85, 292},
                     {Prayer::maghrib, flight.plan.departure + 7 * 3600.0, 15, 60, 285}};
    for (auto _ : state)
        benchmark::DoNotOptimize(ReminderPlanner::reminders(start, jakarta, settings, flight));
}
BENCHMARK(BM_RemindersWithFlight);

} // namespace
