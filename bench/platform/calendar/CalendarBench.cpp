/*
 * Times the platform calendar and locale services on their hot paths: start of day, noon, zone
 * lookup with its GMT fallback, Umm al-Qura components, and the next date for a wall time across a
 * clock change. It also times date formatting with and without a kept formatter, Arabic plural
 * categories and digits, and case-blind search. Most loops feed instantFor an increasing counter,
 * so successive calls see different local days and no result is reused.
 */
#include "platform/calendar/Calendar.hpp"
#include "platform/calendar/DateFormatter.hpp"
#include "platform/calendar/LocaleServices.hpp"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

const Heliq::Date march2025 = Heliq::Date::since1970(1740830400.0); // 2025-03-01 12:00 UTC

// Instants a little over a day apart, so that every call lands on a different local day.
Heliq::Date instantFor(std::int64_t i) { return march2025 + static_cast<double>(i % 1000) * 90000.0; }

void StartOfDayInZone(benchmark::State& state)
{
    // The dereference requires the zone name to be known; the calendar is built once, outside the
    // timed loop.
    const Calendar calendar = Calendar::gregorian(*TimeZone::named("Europe/Berlin"));
    std::int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(calendar.startOfDay(instantFor(i++)));
}
BENCHMARK(StartOfDayInZone);

void NoonInZone(benchmark::State& state)
{
    const Calendar calendar = Calendar::gregorian(*TimeZone::named("America/New_York"));
    std::int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(calendar.noon(instantFor(i++)));
}
BENCHMARK(NoonInZone);

// What the engine does for every place: look the zone up (GMT when unknown) and make its calendar.
void CalendarForPlace(benchmark::State& state)
{
    const char* ids[] = {"Asia/Jakarta", "Europe/Berlin", "America/Ciudad_Juarez", "Not/AZone"};
    std::int64_t i = 0;
    for (auto _ : state) {
        // One call in four takes the unknown name and falls back to GMT, so the failed-lookup path
        // is timed too.
        const Calendar calendar = Calendar::gregorian(TimeZone::named(ids[i++ % 4]).value_or(TimeZone::gmt()));
        benchmark::DoNotOptimize(calendar);
    }
}
BENCHMARK(CalendarForPlace);

void HijriComponents(benchmark::State& state)
{
    const Calendar calendar(CalendarKind::islamicUmmAlQura, *TimeZone::named("Asia/Riyadh"));
    std::int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(calendar.components(instantFor(i++)));
}
BENCHMARK(HijriComponents);

void NextDateMatchingWallTime(benchmark::State& state)
{
    const Calendar calendar = Calendar::gregorian(*TimeZone::named("Europe/Berlin"));
    Heliq::DateComponents wall;
    wall.year = 2025;
    wall.month = 10;
    wall.day = 26;
    wall.hour = 2;
    wall.minute = 30;
    // 02:30 on 26 October 2025 occurs twice in Berlin, as the clocks go back from 03:00 to 02:00
    // that night; RepeatedTimePolicy::last asks for the later of the two.
    const Heliq::Date after = Heliq::Date::since1970(1761435000.0 - 93600.0);
    for (auto _ : state) benchmark::DoNotOptimize(calendar.nextDate(after, wall, RepeatedTimePolicy::last));
}
BENCHMARK(NextDateMatchingWallTime);

// A new formatter for each call, as the text formatting of the program does.
void FormatWithNewFormatter(benchmark::State& state)
{
    const TimeZone zone = *TimeZone::named("Asia/Jakarta");
    std::int64_t i = 0;
    for (auto _ : state) {
        // The formatter is constructed inside the loop, to compare against
        // FormatWithKeptFormatter, which builds it once.
        auto formatter = DateFormatter::make("d MMM · h:mm a zzz", "id", zone);
        benchmark::DoNotOptimize(formatter->format(instantFor(i++)));
    }
}
BENCHMARK(FormatWithNewFormatter);

void FormatWithKeptFormatter(benchmark::State& state)
{
    auto formatter = DateFormatter::make("d MMM · h:mm a zzz", "id", *TimeZone::named("Asia/Jakarta"));
    std::int64_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(formatter->format(instantFor(i++)));
}
BENCHMARK(FormatWithKeptFormatter);

void PluralCategoryOfCount(benchmark::State& state)
{
    std::int64_t i = 0;
    // Counts cycle from 0 to 199, so the Arabic rules for zero, one, two, the few and many bands
    // and the hundreds all come up.
    for (auto _ : state) benchmark::DoNotOptimize(pluralCategory(i++ % 200, "ar"));
}
BENCHMARK(PluralCategoryOfCount);

void IntegerInLocaleDigits(benchmark::State& state)
{
    std::int64_t i = 1400;
    for (auto _ : state) benchmark::DoNotOptimize(integerText(i++, "ar"));
}
BENCHMARK(IntegerInLocaleDigits);

void AccentBlindContainment(benchmark::State& state)
{
    // The needle differs from the text only in letter case, so a match needs the case-insensitive
    // comparison.
    for (auto _ : state)
        benchmark::DoNotOptimize(localizedStandardContains("King Abdulaziz International Airport", "abdulaziz", "en"));
}
BENCHMARK(AccentBlindContainment);

} // namespace
