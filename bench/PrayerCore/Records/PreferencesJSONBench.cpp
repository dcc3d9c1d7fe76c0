// Writing and strictly reading the stored preferences, as every save and start-up does.

#include "PrayerCore/Records/AppPreferences.hpp"

#include <benchmark/benchmark.h>

#include <string>

using namespace PrayerCore;

static void writeDefaultPreferences(benchmark::State& state)
{
    const AppPreferences preferences;
    for (auto _ : state) {
        // The timing covers both building the JSON value and dumping it to text.
        benchmark::DoNotOptimize(preferences.toJSON().dump());
    }
}
BENCHMARK(writeDefaultPreferences);

static void readDefaultPreferences(benchmark::State& state)
{
    // The text is produced once; each iteration then times parsing it and reading the preferences
    // back.
    const std::string text = AppPreferences().toJSON().dump();
    AppPreferences::fromJSON(JSON::parse(text));  // builds the translation table once
    for (auto _ : state) {
        benchmark::DoNotOptimize(AppPreferences::fromJSON(JSON::parse(text)));
    }
}
BENCHMARK(readDefaultPreferences);

static void readPreferencesWithTenPlaces(benchmark::State& state)
{
    // Adds a manual place and ten saved places with latitudes from -6.2 to 2.8 in steps of 1,
    // making the stored text larger than the default.
    AppPreferences preferences;
    preferences.manualPlace = Place::jakarta();
    for (int i = 0; i < 10; ++i) {
        preferences.savedPlaces.push_back(Place { UUID::random(), "Place " + std::to_string(i), -6.2 + i, 106.8,
                                                  "Asia/Jakarta" });
    }
    const std::string text = preferences.toJSON().dump();
    // The same warm-up read as in readDefaultPreferences, outside the timed loop.
    AppPreferences::fromJSON(JSON::parse(text));
    for (auto _ : state) {
        benchmark::DoNotOptimize(AppPreferences::fromJSON(JSON::parse(text)));
    }
}
BENCHMARK(readPreferencesWithTenPlaces);

static void validateDefaultPreferences(benchmark::State& state)
{
    const AppPreferences preferences;
    for (auto _ : state) {
        // Times validation alone, with no serialising or parsing.
        benchmark::DoNotOptimize(preferences.isValid());
    }
}
BENCHMARK(validateDefaultPreferences);
