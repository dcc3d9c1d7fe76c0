#pragma once

#include "widgets/widgetkit/Timeline.hpp"
#include "widgets/widgetkit/TimelineProviderContext.hpp"
#include "widgets/Selvane/PrayerEntry.hpp"
#include "widgets/Selvane/WidgetDataSource.hpp"

#include <functional>

namespace Selvane {

// How long the host waits before asking again: soon without a record (the application may write one
// any moment), six hours with one (the application asks for a reload whenever it writes).
inline constexpr double reloadWithoutRecord = 900.0;
inline constexpr double reloadWithRecord = 21600.0;

// The timeline both widgets share: one empty entry without a record, otherwise one entry per instant at
// which the display changes within the next 36 hours.
WidgetKit::Timeline<PrayerEntry> widgetTimeline(Heliq::Date now, const std::optional<PrayerCore::WidgetContext>& record);

// The timeline provider of the prayer-times widget.
class PrayerProvider {
public:
    explicit PrayerProvider(WidgetDataSource source = WidgetDataSource::live()) : source_(std::move(source)) {}

    PrayerEntry placeholder(const WidgetKit::TimelineProviderContext& context) const;
    // The gallery shows the Jakarta sample until the application has written a record.
    void getSnapshot(const WidgetKit::TimelineProviderContext& context,
                     const std::function<void(PrayerEntry)>& completion) const;
    void getTimeline(const WidgetKit::TimelineProviderContext& context,
                     const std::function<void(WidgetKit::Timeline<PrayerEntry>)>& completion) const;

    // An on-the-ground entry at Jakarta with the default settings (automatic location off), for `now`.
    static PrayerEntry sampleEntry(Heliq::Date now);

private:
    WidgetDataSource source_;
};

} // namespace Selvane
