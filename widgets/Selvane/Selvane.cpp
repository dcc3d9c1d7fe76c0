/*
 * Builds the gallery configurations of the two widgets. Each body() reads the record's language
 * through galleryLanguage and wraps a view constructor in a capture-free lambda. It then hands the
 * kind, a provider over the same source_ and that lambda to a StaticConfiguration, whose name and
 * description are translated and whose families are the two below. Both widgets draw the same
 * PrayerEntry type; only the provider and the view differ.
 */
#include "widgets/Selvane/Selvane.hpp"

#include "widgets/widgetkit/StaticConfiguration.hpp"
#include "widgets/Selvane/FlightPlannerProvider.hpp"
#include "widgets/Selvane/FlightPlannerWidgetView.hpp"
#include "widgets/Selvane/PrayerProvider.hpp"
#include "widgets/Selvane/PrayerWidgetView.hpp"

namespace Selvane {

namespace {

// Shared by both configurations, so each widget offers exactly these two sizes and no other.
const std::vector<WidgetKit::WidgetFamily> families {WidgetKit::WidgetFamily::systemSmall,
                                                     WidgetKit::WidgetFamily::systemMedium};

} // namespace

PrayerCore::AppLanguage galleryLanguage(const WidgetDataSource& source)
{
    const auto record = source.readRecord();
    return record ? record->preferences.language : PrayerCore::AppLanguage::english();
}

std::unique_ptr<WidgetKit::WidgetConfiguration> Selvane::body() const
{
    const PrayerCore::AppLanguage language = galleryLanguage(source_);
    // The lambda captures nothing, and its closure type is the configuration's third template
    // argument, hence the decltype below; each call makes a new view under the given parent.
    auto content = [](const PrayerEntry& entry, const WidgetKit::WidgetEnvironment& environment, QWidget* parent) -> QWidget* {
        return new PrayerWidgetView(entry, environment, parent);
    };
    using Configuration = WidgetKit::StaticConfiguration<PrayerProvider, PrayerEntry, decltype(content)>;
    // The provider gets source_, the same clock and record reader the language was just read from.
    auto configuration = std::make_unique<Configuration>(prayerWidgetKind, PrayerProvider(source_), content);
    // The texts are English keys that language.text translates; the setters chain on the one
    // configuration.
    configuration->configurationDisplayName(language.text("Orvessa · Prayer Times"))
        .description(language.text("Next prayer, today’s schedule, and the Hijri date for your active location."))
        .supportedFamilies(families);
    // The unique_ptr to the concrete configuration converts to the base pointer on return.
    return configuration;
}

std::unique_ptr<WidgetKit::WidgetConfiguration> FlightPlannerWidget::body() const
{
    const PrayerCore::AppLanguage language = galleryLanguage(source_);
    auto content = [](const PrayerEntry& entry, const WidgetKit::WidgetEnvironment& environment, QWidget* parent) -> QWidget* {
        return new FlightPlannerWidgetView(entry, environment, parent);
    };
    using Configuration = WidgetKit::StaticConfiguration<FlightPlannerProvider, PrayerEntry, decltype(content)>;
    // Same shape as the prayer widget; only the provider, the view and the kind differ.
    auto configuration = std::make_unique<Configuration>(flightWidgetKind, FlightPlannerProvider(source_), content);
    configuration->configurationDisplayName(language.text("Orvessa · Flight Planner"))
        .description(language.text("Your active flight, departure countdown, prayer times and estimated Qibla."))
        .supportedFamilies(families);
    return configuration;
}

} // namespace Selvane
