#pragma once

#include "widgets/Selvane/PrayerProvider.hpp"

namespace Selvane {

// The timeline provider of the flight widget: the prayer-times provider's timeline, with a flight as
// the gallery's sample.
class FlightPlannerProvider {
public:
    explicit FlightPlannerProvider(WidgetDataSource source = WidgetDataSource::live()) : source_(std::move(source)) {}

    PrayerEntry placeholder(const WidgetKit::TimelineProviderContext& context) const;
    // The gallery shows the sample flight unless the record holds a flight of its own; in the record's
    // language when there is one.
    void getSnapshot(const WidgetKit::TimelineProviderContext& context,
                     const std::function<void(PrayerEntry)>& completion) const;
    void getTimeline(const WidgetKit::TimelineProviderContext& context,
                     const std::function<void(WidgetKit::Timeline<PrayerEntry>)>& completion) const;

    // An in-flight entry for `now`: Jakarta (CGK) to Jeddah (JED), one hour after take-off with eight
    // hours to go. Falls back to PrayerProvider::sampleEntry when an airport is missing from the
    // catalogue or the flight cannot be estimated. The sample's texts are in `language`: a gallery shows
    // it beside widgets in the record's language.
    static PrayerEntry sampleFlightEntry(Heliq::Date now,
                                         const PrayerCore::AppLanguage& language = PrayerCore::AppLanguage::english());

private:
    WidgetDataSource source_;
};

} // namespace Selvane
