// Saving the preferences as the application does on every settings change: JSON encoding plus the
// atomic replacement of the defaults file (temporary file, flush, rename, folder flush).

#include "PrayerCore/Sharing/SharedData.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace PrayerCore;

namespace {

// Preferences of a user with a handful of saved places, about the size a real record reaches.
AppPreferences typicalPreferences()
{
    AppPreferences preferences;
    preferences.profile = CalculationProfile::muslimWorldLeague;
    preferences.adjustments = {{"fajr", 2}, {"isha", -3}};
    for (int i = 0; i < 5; ++i) {
        preferences.savedPlaces.push_back(
            Place {UUID::random(), "Saved place " + std::to_string(i), -6.2 + i, 106.8 + i, "Asia/Jakarta"});
    }
    return preferences;
}

class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvessa-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TemporaryFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void PreferencesEncode(benchmark::State& state)
{
    const AppPreferences preferences = typicalPreferences();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SharedData::storedJSONText(preferences.toJSON()));
    }
}
BENCHMARK(PreferencesEncode)->Unit(benchmark::kMicrosecond);

void PreferencesSave(benchmark::State& state)
{
    TemporaryFolder folder;
    const platform::UserDefaults defaults(folder.path() / "org.orvessa.app.plist");
    // The flight record shares the file, as it does in the application.
    defaults.set(SharedData::flightKey, platform::PropertyListValue::data(std::string(1500, 'x')));
    const AppPreferences preferences = typicalPreferences();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = SharedData::storedJSONText(preferences.toJSON());
        defaults.set(SharedData::preferencesKey, platform::PropertyListValue::data(text));
        bytes = text.size();
    }
    state.counters["recordBytes"] = double(bytes);
}
BENCHMARK(PreferencesSave)->Unit(benchmark::kMicrosecond);

void PreferencesLoad(benchmark::State& state)
{
    TemporaryFolder folder;
    const platform::UserDefaults defaults(folder.path() / "org.orvessa.app.plist");
    defaults.set(SharedData::preferencesKey,
                 platform::PropertyListValue::data(SharedData::storedJSONText(typicalPreferences().toJSON())));
    for (auto _ : state) {
        benchmark::DoNotOptimize(SharedData::loadPreferences(defaults));
    }
}
BENCHMARK(PreferencesLoad)->Unit(benchmark::kMicrosecond);

} // namespace
