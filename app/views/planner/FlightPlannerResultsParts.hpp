#pragma once

// The widgets of the flight planner's results, kept between estimates (FlightPlannerView's own).
#include "app/views/planner/FlightPlannerForm.hpp"
#include "app/views/planner/FlightPlannerView.hpp"

#include <memory>
#include <vector>

class QCategoryAxis;
class QChart;
class QChartView;
class QComboBox;
class QLineSeries;
class QValueAxis;

namespace Orvessa {

struct FlightPlannerView::Summary {
    // One prayer start: its name (with the note for Sunrise), time and the Qibla caption.
    struct Event {
        QWidget* row = nullptr;
        QLabel* name = nullptr;
        QLabel* sunNote = nullptr;
        QLabel* time = nullptr;
        QLabel* qibla = nullptr;
    };

    QWidget* content = nullptr;
    QLabel* distance = nullptr;
    QLabel* duration = nullptr;
    QLabel* clockLabel = nullptr;
    QComboBox* clock = nullptr;
    QVBoxLayout* eventRows = nullptr;
    std::vector<Event> events;
    QLabel* none = nullptr;
    QPushButton* save = nullptr;
    QPushButton* activate = nullptr;
    QLabel* note = nullptr;
    // The plan the buttons save: the one shown.
    std::shared_ptr<PrayerCore::FlightPlan> plan = std::make_shared<PrayerCore::FlightPlan>();
};

struct FlightPlannerView::Chart {
    QChartView* view = nullptr;
    QChart* chart = nullptr;
    QLineSeries* altitude = nullptr;
    QLineSeries* horizon = nullptr;
    QCategoryAxis* timeAxis = nullptr;
    QValueAxis* altitudeAxis = nullptr;
};

struct FlightPlannerView::Schedule {
    struct Row {
        QWidget* row = nullptr;
        QLabel* label = nullptr;
        QLabel* value = nullptr;
    };

    bool isDeparture = true;
    PlannerForm::Section section;
    std::vector<Row> rows;
};

struct FlightPlannerView::Results {
    QWidget* group = nullptr;
    QLabel* routeHeader = nullptr;
    QLabel* sunHeader = nullptr;
    std::unique_ptr<Summary> summary;
    std::unique_ptr<Chart> chart;
    std::unique_ptr<Schedule> before;
    std::unique_ptr<Schedule> after;
};

} // namespace Orvessa
