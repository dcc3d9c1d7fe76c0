/*
 * Times the prayer engine's public computations for a place: one day's schedule, a Gregorian or
 * Hijri month, the Ramadan list, the next prayer and a schedule near the pole. Each benchmark
 * builds its preferences and its date once, outside the timed loop. It then passes the engine's
 * result to DoNotOptimize so the call is not discarded. Two places are used: Jakarta for the
 * ordinary cases and a point at 89° N for the polar fallback.
 */
#include "PrayerCore/Engine/PrayerEngine.hpp"

#include <benchmark/benchmark.h>

using namespace PrayerCore;
using Heliq::Date;

namespace {

// The IDs are random on every run; only the coordinates and the time zone enter the computations
// timed below.
const Place jakarta {UUID::random(), "Jakarta", -6.2088, 106.8456, "Asia/Jakarta"};
const Place nearPole {UUID::random(), "Near the pole", 89.0, 0.0, "Arctic/Longyearbyen"};

// Turns a wall-clock time at the place into a Date through the place's own calendar. The hour
// defaults to midnight, and minutes and seconds are always zero.
Date local(const Place& place, std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour = 0)
{
    return PrayerEngine::calendar(place).date({year, month, day, hour, 0, 0}).value();
}

void ScheduleJakartaKemenag(benchmark::State& state)
{
    const AppPreferences preferences;
    const Date day = local(jakarta, 2025, 3, 20, 9);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PrayerEngine::schedule(day, jakarta, preferences));
    }
}
BENCHMARK(ScheduleJakartaKemenag);

void GregorianMonth(benchmark::State& state)
{
    // Default preferences, as in the other benchmarks except the Umm al-Qura one, so the month
    // benchmarks differ only in the calendar argument.
    const AppPreferences preferences;
    const Date day = local(jakarta, 2025, 3, 20, 9);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PrayerEngine::month(day, jakarta, preferences, TimetableCalendar::gregorian));
    }
}
BENCHMARK(GregorianMonth)->Unit(benchmark::kMicrosecond);

void HijriMonth(benchmark::State& state)
{
    const AppPreferences preferences;
    const Date day = local(jakarta, 2025, 3, 20, 9);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PrayerEngine::month(day, jakarta, preferences, TimetableCalendar::hijri));
    }
}
BENCHMARK(HijriMonth)->Unit(benchmark::kMicrosecond);

// Umm al-Qura reads the Hijri month of every day for its Isha interval.
void HijriMonthUmmAlQura(benchmark::State& state)
{
    AppPreferences preferences;
    // This is the only change from HijriMonth, so the difference between the two timings isolates
    // the profile's per-day work.
    preferences.profile = CalculationProfile::ummAlQura;
    const Date day = local(jakarta, 2025, 3, 20, 9);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PrayerEngine::month(day, jakarta, preferences, TimetableCalendar::hijri));
    }
}
BENCHMARK(HijriMonthUmmAlQura)->Unit(benchmark::kMicrosecond);

void RamadanList(benchmark::State& state)
{
    const AppPreferences preferences;
    // A January date, unlike the March dates elsewhere; the Ramadan list is computed from it.
    const Date day = local(jakarta, 2025, 1, 20, 9);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PrayerEngine::ramadan(day, jakarta, preferences));
    }
}
BENCHMARK(RamadanList)->Unit(benchmark::kMicrosecond);

void NextPrayer(benchmark::State& state)
{
    const AppPreferences preferences;
    // Hour 21 makes the query late in the local day.
    const Date now = local(jakarta, 2025, 3, 20, 21);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PrayerEngine::nextPrayer(now, jakarta, preferences));
    }
}
BENCHMARK(NextPrayer);

// The worst case of the polar fallback: the midnight sun at 89° N, about 47 latitudes tried.
void PolarScheduleAt89North(benchmark::State& state)
{
    const AppPreferences preferences;
    // Noon on the June solstice at the near-pole place.
    const Date day = local(nearPole, 2025, 6, 21, 12);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PrayerEngine::schedule(day, nearPole, preferences));
    }
}
BENCHMARK(PolarScheduleAt89North)->Unit(benchmark::kMicrosecond);

} // namespace
