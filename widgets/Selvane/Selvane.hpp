#pragma once

#include "widgets/widgetkit/WidgetConfiguration.hpp"
#include "widgets/Selvane/WidgetDataSource.hpp"

#include <memory>

namespace Selvane {

// The kinds under which the host knows the two widgets and remembers where they were placed.
inline constexpr const char* prayerWidgetKind = "Orvessa.Schedule";
inline constexpr const char* flightWidgetKind = "Orvessa.Flight";

// The gallery texts are in the language of the shared record (English without one), read each time a
// configuration is built so that the gallery follows the application's language.
PrayerCore::AppLanguage galleryLanguage(const WidgetDataSource& source);

// The prayer-times widget: PrayerProvider's entries drawn by PrayerWidgetView, small and medium.
class Selvane {
public:
    explicit Selvane(WidgetDataSource source = WidgetDataSource::live()) : source_(std::move(source)) {}
    std::unique_ptr<WidgetKit::WidgetConfiguration> body() const;

private:
    WidgetDataSource source_;
};

// The flight widget: FlightPlannerProvider's entries drawn by FlightPlannerWidgetView, small and medium.
class FlightPlannerWidget {
public:
    explicit FlightPlannerWidget(WidgetDataSource source = WidgetDataSource::live()) : source_(std::move(source)) {}
    std::unique_ptr<WidgetKit::WidgetConfiguration> body() const;

private:
    WidgetDataSource source_;
};

} // namespace Selvane
