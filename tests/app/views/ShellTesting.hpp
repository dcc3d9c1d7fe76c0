#pragma once

// What the shell's view tests share: a store on test doubles with a manual place or none, a saved flight
// around the harness's clock, and the texts a widget shows.
#include "tests/app/views/ViewTesting.hpp"

#include "app/views/style/ViewStyle.hpp"

#include "PrayerCore/Flight/AirportCatalog.hpp"
#include "PrayerCore/Flight/SavedFlight.hpp"
#include "PrayerCore/Sharing/SharedData.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <functional>
#include <memory>
#include <string>

namespace ShellTesting {

using namespace AppStoreTesting;

// Jakarta to Jeddah, 9.5 hours, taking off `hoursFromNow` after the harness's clock (negative: already
// airborne or landed).
inline FlightPlan jakartaToJeddah(const StoreHarness& harness, double hoursFromNow, double hours = 9.5)
{
    FlightPlan plan;
    plan.id = UUID::random();
    plan.departureAirport = *AirportCatalog::airport("CGK");
    plan.arrivalAirport = *AirportCatalog::airport("JED");
    plan.departure = harness.clock.current + hoursFromNow * 3600;
    plan.arrival = plan.departure + hours * 3600;
    return plan;
}

inline void storeFlight(StoreHarness& harness, const FlightPlan& plan, bool active = true)
{
    harness.standard().set(SharedData::flightKey, platform::PropertyListValue::data(SharedData::storedJSONText(
                                                       SavedFlight {plan, active}.toJSON())));
}

// A store with these preferences stored, the location permission denied and every task settled.
inline std::unique_ptr<AppStore> makeStore(StoreHarness& harness, const std::optional<AppPreferences>& preferences)
{
    ViewTesting::application();
    if (preferences) {
        harness.storePreferences(*preferences);
    }
    harness.location.status = static_cast<int>(platform::LocationAuthorizationStatus::denied);
    auto store = harness.makeStore();
    harness.settle();
    return store;
}

// Runs the event loop until `done` holds; the deadline only guards against a hang on a loaded machine.
inline bool waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

// Moves the clock on and lets the store's 30-second timer fire.
inline void tick(StoreHarness& harness, double seconds = 30)
{
    harness.clock.current = harness.clock.current + seconds;
    harness.timers.fire();
    harness.settle();
}

inline std::string text(const QWidget& root, const char* objectName)
{
    const QLabel* label = ViewTesting::find<QLabel>(root, objectName);
    return label ? label->text().toStdString() : std::string("<no label ") + objectName + ">";
}

// Whether the widget would be shown when its window is: the test windows are never put on screen.
inline bool shown(const QWidget* widget, const QWidget& root)
{
    return widget != nullptr && widget->isVisibleTo(&root);
}

} // namespace ShellTesting
