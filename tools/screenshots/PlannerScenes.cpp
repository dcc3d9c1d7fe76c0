// The flight planner with a real Jakarta to Jeddah flight estimated, and its airport search sheet.
#include "tools/screenshots/ScreenshotScenes.hpp"

#include "app/views/planner/AirportSearchView.hpp"
#include "app/views/planner/FlightPlannerView.hpp"

#include "PrayerCore/Flight/AirportCatalog.hpp"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Orvessa::FlightPlannerView;

// Types a wall time into one of the planner's pickers.
void setWallTime(FlightPlannerView& view, const char* picker, QDate day, QTime time)
{
    if (auto* edit = view.findChild<QDateTimeEdit*>(picker)) {
        edit->setDateTime(QDateTime(day, time, Qt::UTC));
    }
}

// An evening departure from Jakarta that lands in Jeddah before midnight: 17:35 WIB to 23:05 AST.
std::unique_ptr<FlightPlannerView> plannedFlight(Screenshots::SceneContext& context)
{
    auto view = std::make_unique<FlightPlannerView>(context.store(context.preferences()));
    view->loadInitialInputs();
    setWallTime(*view, "flightPlanner.departureTime", QDate(2025, 3, 10), QTime(17, 35));
    setWallTime(*view, "flightPlanner.arrivalTime", QDate(2025, 3, 10), QTime(23, 5));
    view->estimateFlightPrayers();
    return view;
}

ORVESSA_SCREENSHOT_SCENE("planner-flight", QSize(760, 1360), [](Screenshots::SceneContext& context) {
    return std::unique_ptr<QWidget>(plannedFlight(context).release());
});

// The same flight in flight mode: the results offer to save it and end flight mode.
ORVESSA_SCREENSHOT_SCENE("planner-flight-active", QSize(760, 1360), [](Screenshots::SceneContext& context) {
    auto view = plannedFlight(context);
    if (auto* activate = view->findChild<QPushButton*>("flight.activate")) {
        activate->click();
    }
    return std::unique_ptr<QWidget>(view.release());
});

ORVESSA_SCREENSHOT_SCENE("planner-window", QSize(760, 740), [](Screenshots::SceneContext& context) {
    return std::unique_ptr<QWidget>(plannedFlight(context).release());
});

ORVESSA_SCREENSHOT_SCENE("planner-airport-search", QSize(620, 460), [](Screenshots::SceneContext& context) {
    auto sheet = std::make_unique<Orvessa::AirportSearchView>(context.store(context.preferences()),
                                                              Orvessa::AirportSearchView::Side::departure,
                                                              [](const PrayerCore::FlightAirport&) {});
    if (auto* field = sheet->findChild<QLineEdit*>("airportSearch.query")) {
        field->setText("jakarta");
    }
    return std::unique_ptr<QWidget>(sheet.release());
});

ORVESSA_SCREENSHOT_SCENE("planner-airport-search-empty", QSize(620, 460), [](Screenshots::SceneContext& context) {
    return std::unique_ptr<QWidget>(new Orvessa::AirportSearchView(context.store(context.preferences()),
                                                                   Orvessa::AirportSearchView::Side::arrival,
                                                                   [](const PrayerCore::FlightAirport&) {}));
});

} // namespace
