// Estimating and drawing a 24-hour flight in the planner: the estimator, the results group with its chart
// and airport schedules, laid out and painted offscreen.
#include "app/views/planner/FlightPlannerView.hpp"

#include "tests/app/views/ViewTesting.hpp"

#include "PrayerCore/Flight/AirportCatalog.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"

#include <QDateTimeEdit>
#include <QPixmap>

#include <benchmark/benchmark.h>

namespace {

using Orvessa::FlightPlannerView;

struct Planner {
    AppStoreTesting::StoreHarness harness;
    std::unique_ptr<Orvessa::AppStore> store;
    std::unique_ptr<FlightPlannerView> view;

    Planner()
    {
        ViewTesting::application();
        harness.storePreferences(AppStoreTesting::manualPreferences());
        harness.location.status = static_cast<int>(platform::LocationAuthorizationStatus::denied);
        store = harness.makeStore();
        harness.settle();
        view = std::make_unique<FlightPlannerView>(*store);
        view->resize(760, 1400);
        view->show();
        // Jakarta to Los Angeles in 24 hours, so the route crosses the day twice over.
        view->selectAirport(*PrayerCore::AirportCatalog::airport("LAX"), FlightPlannerView::Endpoint::destination);
        view->findChild<QDateTimeEdit*>("flightPlanner.departureTime")
            ->setDateTime(QDateTime(QDate(2025, 3, 10), QTime(17, 35), Qt::UTC));
        view->findChild<QDateTimeEdit*>("flightPlanner.arrivalTime")
            ->setDateTime(QDateTime(QDate(2025, 3, 11), QTime(3, 35), Qt::UTC));
    }
};

void estimateAndDraw24HourFlight(benchmark::State& state)
{
    Planner planner;
    QWidget* results = planner.view->findChild<QWidget*>("flightPlanner.resultsSlot");
    QPixmap canvas(760, 1000);
    for (auto _ : state) {
        // A new airport drops the held estimate, so every round estimates and builds the results afresh.
        planner.view->selectAirport(*PrayerCore::AirportCatalog::airport("CGK"), FlightPlannerView::Endpoint::origin);
        planner.view->estimateFlightPrayers();
        // What the event loop does before the next frame: lay out, then paint the new results and chart.
        QCoreApplication::sendPostedEvents();
        results->render(&canvas);
        benchmark::DoNotOptimize(canvas);
    }
    if (planner.view->estimate()) {
        state.counters["hours"] = planner.view->estimate()->plan.duration() / 3600;
        state.counters["events"] = double(planner.view->estimate()->events.size());
    }
}
BENCHMARK(estimateAndDraw24HourFlight)->Unit(benchmark::kMillisecond);

void buildResultsOnly(benchmark::State& state)
{
    Planner planner;
    for (auto _ : state) {
        planner.view->selectAirport(*PrayerCore::AirportCatalog::airport("CGK"), FlightPlannerView::Endpoint::origin);
        planner.view->estimateFlightPrayers();
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(buildResultsOnly)->Unit(benchmark::kMillisecond);

void chartOnly(benchmark::State& state)
{
    Planner planner;
    planner.view->estimateFlightPrayers();
    QPixmap canvas(700, 150);
    for (auto _ : state) {
        std::unique_ptr<QWidget> chart(planner.view->routeChart(*planner.view->estimate()));
        chart->resize(700, 150);
        chart->render(&canvas);
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(chartOnly)->Unit(benchmark::kMillisecond);

void schedulesOnly(benchmark::State& state)
{
    Planner planner;
    planner.view->estimateFlightPrayers();
    for (auto _ : state) {
        std::unique_ptr<QWidget> a(planner.view->airportDaySchedules(*planner.view->estimate(), true));
        std::unique_ptr<QWidget> b(planner.view->airportDaySchedules(*planner.view->estimate(), false));
    }
}
BENCHMARK(schedulesOnly)->Unit(benchmark::kMillisecond);

void estimateOnly24HourFlight(benchmark::State& state)
{
    Planner planner;
    planner.view->estimateFlightPrayers();
    const auto plan = planner.view->estimate()->plan;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PrayerCore::FlightPrayerEngine::estimate(plan));
    }
}
BENCHMARK(estimateOnly24HourFlight)->Unit(benchmark::kMillisecond);

} // namespace
