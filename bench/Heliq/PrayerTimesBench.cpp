// Cost of the astronomy library's public computations. Every benchmark also counts the heap
// allocations made inside its timed loop (counter "allocs"), which should stay at zero.
#include "Heliq/CalculationParameters.hpp"
#include "Heliq/DateUtilities/DateUtilities.hpp"
#include "Heliq/DateUtilities/UTCGregorianCalendar.hpp"
#include "Heliq/PrayerTimes.hpp"
#include "Heliq/Qibla.hpp"
#include "Heliq/SunnahTimes.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Incremented by the replaced operator new; each benchmark loads it before its loop and subtracts
// that from the value after, so allocations made during setup are never counted.
std::atomic<long> allocations{0};
}

// The replacements below pair malloc with free; GCC cannot see that through the replaced operators
// and warns about a mismatch that is not there.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request is raised to one byte, because operator new must return a usable
    // non-null pointer even for size 0, while malloc may return null for it.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    // Failure throws, as the standard operator new does, instead of returning null.
    throw std::bad_alloc();
}

// Both the plain and the sized delete are replaced and hand every block back to free, matching the
// malloc in operator new; the size argument is ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace Heliq;

namespace {

// Only year, month and day are set, and the other fields keep their defaults. PrayerTimesWholeYear
// passes month 1 with days 1 to 366.
DateComponents day(std::int64_t year, std::int64_t month, std::int64_t d)
{
    DateComponents c;
    c.year = year;
    c.month = month;
    c.day = d;
    return c;
}

const Coordinates jakarta{-6.2088, 106.8456};
const Coordinates oslo{59.9139, 10.7522};

void reportAllocations(benchmark::State& state, long before)
{
    // kAvgIterations divides the total by the iteration count: 2000 allocations over 1000
    // iterations reports 2, and none reports 0.
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                  benchmark::Counter::kAvgIterations);
}

void PrayerTimesOneDay(benchmark::State& state, Coordinates place, CalculationMethod method)
{
    // Parameters and date are built before the loop, so only PrayerTimes::create is timed and
    // counted.
    const CalculationParameters p = params(method);
    const DateComponents d = day(2024, 6, 21);
    const long before = allocations.load();
    for (auto _ : state) {
        auto times = PrayerTimes::create(place, d, p);
        benchmark::DoNotOptimize(times);
    }
    reportAllocations(state, before);
}
BENCHMARK_CAPTURE(PrayerTimesOneDay, jakartaMuslimWorldLeague, jakarta, CalculationMethod::muslimWorldLeague);
BENCHMARK_CAPTURE(PrayerTimesOneDay, osloMoonsightingCommittee, oslo, CalculationMethod::moonsightingCommittee);

void PrayerTimesWholeYear(benchmark::State& state)
{
    const CalculationParameters p = params(CalculationMethod::muslimWorldLeague);
    const long before = allocations.load();
    for (auto _ : state) {
        // 2024 is a leap year, hence 366 days; SetItemsProcessed below multiplies by the same 366,
        // so the reported rate is per computed day.
        for (int d = 1; d <= 366; ++d) {
            auto times = PrayerTimes::create(jakarta, day(2024, 1, d), p);
            benchmark::DoNotOptimize(times);
        }
    }
    reportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * 366);
}
BENCHMARK(PrayerTimesWholeYear)->Unit(benchmark::kMicrosecond);

void QiblaDirection(benchmark::State& state)
{
    Coordinates place{40.7128, -74.0060};
    const long before = allocations.load();
    for (auto _ : state) {
        // Passing the place through DoNotOptimize before each construction keeps the compiler from
        // treating the constant input as known and hoisting the computation out of the loop.
        benchmark::DoNotOptimize(place);
        Qibla qibla(place);
        benchmark::DoNotOptimize(qibla.direction);
    }
    reportAllocations(state, before);
}
BENCHMARK(QiblaDirection);

void SunnahTimesOfADay(benchmark::State& state)
{
    // The day's prayer times are made once, outside the loop, so only SunnahTimes::create is
    // measured.
    const auto today = PrayerTimes::create(jakarta, day(2024, 6, 21), params(CalculationMethod::muslimWorldLeague));
    const long before = allocations.load();
    for (auto _ : state) {
        auto sunnah = SunnahTimes::create(*today);
        benchmark::DoNotOptimize(sunnah);
    }
    reportAllocations(state, before);
}
BENCHMARK(SunnahTimesOfADay);

void MinuteRounding(benchmark::State& state)
{
    const UTCGregorianCalendar& calendar = utcGregorianCalendar();
    // The added offset has a fractional part, so the value does not already lie on a whole minute.
    Date t = *calendar.date(day(2024, 6, 21)) + 12345.6;
    const long before = allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(t);
        auto rounded = minuteRounded(t, Rounding::nearest);
        benchmark::DoNotOptimize(rounded);
    }
    reportAllocations(state, before);
}
BENCHMARK(MinuteRounding);

} // namespace
