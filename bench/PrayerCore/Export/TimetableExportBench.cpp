// Exporting a 31-day month, as the timetable screen does, in both formats and both calendars.

#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Export/TimetableExport.hpp"

#include <benchmark/benchmark.h>

using namespace PrayerCore;
using Heliq::Date;

namespace {

// The ID is random on every run; the exports below read only the schedules built from this place.
const Place jakarta {UUID::random(), "Jakarta", -6.2088, 106.8456, "Asia/Jakarta"};

// Builds the Gregorian month containing 15 March 2025, which gives the 31 days named in the
// labels.
std::vector<DailySchedule> march()
{
    const Date day = PrayerEngine::calendar(jakarta).date({2025, 3, 15, 12, 0, 0}).value();
    return PrayerEngine::month(day, jakarta, AppPreferences(), TimetableCalendar::gregorian);
}

void CSVMonth(benchmark::State& state)
{
    const auto schedules = march();
    const AppPreferences preferences;
    // range(0) selects the calendar: Arg(0) gives Gregorian and Arg(1) Hijri, and the label below
    // follows the same switch.
    const auto type = state.range(0) ? TimetableCalendar::hijri : TimetableCalendar::gregorian;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TimetableExport::csv(schedules, preferences, type));
    }
    state.SetLabel(state.range(0) ? "31 days, Hijri columns" : "31 days");
}
BENCHMARK(CSVMonth)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void ICSMonth(benchmark::State& state)
{
    const auto schedules = march();
    const AppPreferences preferences;
    const auto type = state.range(0) ? TimetableCalendar::hijri : TimetableCalendar::gregorian;
    // A fixed generation time keeps every iteration's output identical and independent of the
    // clock.
    const Date generatedAt = Date::since1970(1740802320);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TimetableExport::ics(schedules, preferences, generatedAt, type));
    }
    // 155 events is the 31 days times five prayers a day.
    state.SetLabel(state.range(0) ? "155 events, Hijri descriptions" : "155 events");
}
BENCHMARK(ICSMonth)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void FoldLongLine(benchmark::State& state)
{
    std::string line = "DESCRIPTION:";
    // size() counts bytes, so the loop stops once the UTF-8 text reaches 400 bytes, not 400
    // characters of the multi-byte Arabic phrase.
    while (line.size() < 400) {
        line += "التاريخ الهجري نهارًا ";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(icsFold(line));
    }
}
BENCHMARK(FoldLongLine);

} // namespace
