// How long the timetable takes to switch to another month (the engine's days plus the grid) and the settings
// form to take a new calculation profile (the save, the store's refresh and the form's redraw). Each should
// fit in one frame, 16 ms; a settings change on a disk that takes 200 ms to flush should still take the
// interface under 5 ms, as the records are written in the background.
#include "app/views/settings/SettingsView.hpp"
#include "app/views/timetables/TimetableView.hpp"
#include "tests/app/state/AppStoreFakes.hpp"

#include <QApplication>
#include <QComboBox>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>

namespace {

using namespace AppStoreTesting;

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

struct Screen {
    StoreHarness harness;
    std::unique_ptr<AppStore> store;

    explicit Screen(std::optional<std::chrono::milliseconds> slowDisk = std::nullopt)
    {
        application();
        harness.backgroundWrites = slowDisk;
        harness.storePreferences(manualPreferences());
        store = harness.makeStore();
        harness.settle();
    }
};

void SwitchToNextMonth(benchmark::State& state, PrayerCore::TimetableCalendar calendar)
{
    Screen screen;
    Orvessa::TimetableView view(*screen.store, false);
    view.resize(900, 760);
    view.show();
    view.setCalendarType(calendar);
    int delta = 1;
    for (auto _ : state) {
        // Back and forth, so that every step lands on a month of about the same length.
        view.shiftMonth(delta);
        delta = -delta;
        benchmark::DoNotOptimize(view.schedules().data());
    }
}

void GregorianMonth(benchmark::State& state)
{
    SwitchToNextMonth(state, PrayerCore::TimetableCalendar::gregorian);
}
BENCHMARK(GregorianMonth)->Unit(benchmark::kMillisecond);

void HijriMonth(benchmark::State& state)
{
    SwitchToNextMonth(state, PrayerCore::TimetableCalendar::hijri);
}
BENCHMARK(HijriMonth)->Unit(benchmark::kMillisecond);

void SettingsProfileChange(benchmark::State& state)
{
    Screen screen;
    Orvessa::SettingsView view(*screen.store);
    view.resize(640, 900);
    view.show();
    auto* profile = view.findChild<QComboBox*>("profile");
    int index = 0;
    for (auto _ : state) {
        index = (index + 1) % profile->count();
        profile->setCurrentIndex(index);
        screen.harness.executor.runAll();
    }
}
BENCHMARK(SettingsProfileChange)->Unit(benchmark::kMillisecond);

// A profile change on a disk that takes 200 ms to flush, the records written in the background as in the
// application: what the interface thread spends on the save, the refresh and the redraw.
void SettingsChangeOnSlowDisk(benchmark::State& state)
{
    Screen screen(std::chrono::milliseconds(200));
    Orvessa::SettingsView view(*screen.store);
    view.resize(640, 900);
    view.show();
    auto* profile = view.findChild<QComboBox*>("profile");
    int index = 0;
    for (auto _ : state) {
        index = (index + 1) % profile->count();
        profile->setCurrentIndex(index);
        screen.harness.executor.runAll();
        QCoreApplication::sendPostedEvents();
        view.repaint();
    }
    // After the timed loop: the last records land before the folder goes.
    screen.harness.standardWriter->flush();
    screen.harness.groupWriter->flush();
}
BENCHMARK(SettingsChangeOnSlowDisk)->Unit(benchmark::kMillisecond);

// The same change waiting for the disk after each one, as the interface did when it wrote the records itself.
void SettingsChangeWaitingOnSlowDisk(benchmark::State& state)
{
    Screen screen(std::chrono::milliseconds(200));
    Orvessa::SettingsView view(*screen.store);
    view.resize(640, 900);
    view.show();
    auto* profile = view.findChild<QComboBox*>("profile");
    int index = 0;
    for (auto _ : state) {
        index = (index + 1) % profile->count();
        profile->setCurrentIndex(index);
        screen.harness.standardWriter->flush();
        screen.harness.groupWriter->flush();
        screen.harness.executor.runAll();
        QCoreApplication::sendPostedEvents();
        view.repaint();
    }
}
BENCHMARK(SettingsChangeWaitingOnSlowDisk)->Unit(benchmark::kMillisecond)->Iterations(10);

// The store's part alone: validate, write the record (flushed to the disk), refresh, publish the widget record.
void StoreSaveAndRefresh(benchmark::State& state)
{
    Screen screen;
    const auto& profiles = PrayerCore::allCases<PrayerCore::CalculationProfile>();
    std::size_t index = 0;
    for (auto _ : state) {
        index = (index + 1) % profiles.size();
        PrayerCore::AppPreferences preferences = screen.store->preferences();
        preferences.profile = profiles[index];
        screen.store->setPreferences(preferences);
        screen.store->savePreferences();
        screen.harness.executor.runAll();
    }
}
BENCHMARK(StoreSaveAndRefresh)->Unit(benchmark::kMillisecond);

// A profile change while the settings are open in another window too: every screen hears the store.
void SettingsProfileChangeWithTimetableOpen(benchmark::State& state)
{
    Screen screen;
    Orvessa::SettingsView settings(*screen.store);
    settings.show();
    Orvessa::TimetableView timetable(*screen.store, false);
    timetable.resize(900, 760);
    timetable.show();
    auto* profile = settings.findChild<QComboBox*>("profile");
    int index = 0;
    for (auto _ : state) {
        index = (index + 1) % profile->count();
        profile->setCurrentIndex(index);
        screen.harness.executor.runAll();
    }
}
BENCHMARK(SettingsProfileChangeWithTimetableOpen)->Unit(benchmark::kMillisecond);

} // namespace
