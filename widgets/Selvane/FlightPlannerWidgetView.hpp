#pragma once

#include "widgets/widgetkit/WidgetEnvironment.hpp"
#include "widgets/Selvane/PrayerEntry.hpp"

#include <QWidget>

namespace Selvane {

// The flight widget: the flight layout whenever the record holds a flight, in every phase of it;
// otherwise an invitation to activate a saved flight. A click opens the flight planner.
class FlightPlannerWidgetView : public QWidget {
public:
    FlightPlannerWidgetView(const PrayerEntry& entry, const WidgetKit::WidgetEnvironment& environment,
                            QWidget* parent = nullptr);

    static constexpr const char* url = "orvessa://flight";
};

} // namespace Selvane
