/*
 * Builds the timeline that both widgets share, and the prayer-times widget's provider on top of
 * it. Every call reads the clock and the record from source_ at the moment it runs. widgetTimeline
 * turns the record into entries that all point to one immutable copy of it. It then sets the next
 * reload after reloadWithoutRecord or reloadWithRecord seconds.
 */
#include "widgets/Selvane/PrayerProvider.hpp"

#include "PrayerCore/Records/AppPreferences.hpp"
#include "PrayerCore/Records/Place.hpp"
#include "PrayerCore/Sharing/WidgetTimeline.hpp"

namespace Selvane {

WidgetKit::Timeline<PrayerEntry> widgetTimeline(Heliq::Date now, const std::optional<PrayerCore::WidgetContext>& record)
{
    WidgetKit::Timeline<PrayerEntry> timeline;
    // Without a record there is a single empty entry at now, which the views draw as their
    // invitation. The host then asks again after 900 seconds.
    if (!record) {
        timeline.entries.push_back(PrayerEntry::make(now, std::nullopt));
        timeline.policy = WidgetKit::TimelineReloadPolicy::after(now + reloadWithoutRecord);
        return timeline;
    }
    // The record's own place and settings, not the ground ones: the flight's arrival side is added by
    // the timeline itself.
    const auto dates = PrayerCore::WidgetTimeline::dates(now, record->place, record->preferences, record->flight);
    // The copy is made once, after the dates are known, so each PrayerEntry::make call below only
    // adds a reference to it.
    const auto shared = std::make_shared<const PrayerCore::WidgetContext>(*record);
    timeline.entries.reserve(dates.size());
    for (const Heliq::Date date : dates) {
        timeline.entries.push_back(PrayerEntry::make(date, shared));
    }
    // With a record the next reload comes six hours after now, however far the last date reaches.
    timeline.policy = WidgetKit::TimelineReloadPolicy::after(now + reloadWithRecord);
    return timeline;
}

PrayerEntry PrayerProvider::sampleEntry(Heliq::Date now)
{
    PrayerCore::AppPreferences preferences;
    // With automatic location off, the sample can never show the stale-location hint, because that
    // hint needs it on.
    preferences.automaticLocation = false;
    // updatedAt is now and there is no flight, so the sample is never airborne.
    PrayerCore::WidgetContext sample {PrayerCore::Place::jakarta(), preferences, now, std::nullopt};
    return PrayerEntry::make(now, sample);
}

PrayerEntry PrayerProvider::placeholder(const WidgetKit::TimelineProviderContext&) const
{
    return sampleEntry(source_.now());
}

void PrayerProvider::getSnapshot(const WidgetKit::TimelineProviderContext& context,
                                 const std::function<void(PrayerEntry)>& completion) const
{
    const Heliq::Date now = source_.now();
    const auto record = source_.readRecord();
    // A preview without a record gets the Jakarta sample. Outside a preview a missing record gives
    // the empty entry, so a placed widget never shows sample times.
    if (!record && context.isPreview) {
        completion(sampleEntry(now));
        return;
    }
    completion(PrayerEntry::make(now, record));
}

void PrayerProvider::getTimeline(const WidgetKit::TimelineProviderContext&,
                                 const std::function<void(WidgetKit::Timeline<PrayerEntry>)>& completion) const
{
    const Heliq::Date now = source_.now();
    completion(widgetTimeline(now, source_.readRecord()));
}

} // namespace Selvane
