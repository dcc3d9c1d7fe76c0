#include "widgets/Selvane/PrayerEntry.hpp"

#include "PrayerCore/Engine/PrayerEngine.hpp"

#include <exception>

namespace Selvane {

bool isAirborne(const PrayerCore::WidgetContext& context, Heliq::Date date)
{
    return context.flight && context.flight->plan.departure <= date && date < context.flight->plan.arrival;
}

PrayerEntry PrayerEntry::make(Heliq::Date date, const std::optional<PrayerCore::WidgetContext>& context)
{
    return make(date, context ? std::make_shared<const PrayerCore::WidgetContext>(*context) : nullptr);
}

PrayerEntry PrayerEntry::make(Heliq::Date date, std::shared_ptr<const PrayerCore::WidgetContext> context)
{
    PrayerEntry entry;
    entry.date = date;
    if (!context) {
        return entry;
    }
    entry.context = std::move(context);
    const PrayerCore::WidgetContext& record = *entry.context;
    if (isAirborne(record, date)) {
        // On board there is no ground schedule to show; the views draw the flight instead.
        return entry;
    }
    try {
        const PrayerCore::Place place = record.groundPlace(date);
        const PrayerCore::AppPreferences preferences = record.groundPreferences(date);
        PrayerCore::DailySchedule schedule = PrayerCore::PrayerEngine::schedule(date, place, preferences);
        std::optional<PrayerCore::PrayerEvent> next = PrayerCore::PrayerEngine::nextPrayer(date, place, preferences);
        entry.schedule = std::move(schedule);
        entry.next = std::move(next);
    } catch (const std::exception& error) {
        // One instant that cannot be computed must not take the rest of the timeline with it.
        entry.schedule.reset();
        entry.next.reset();
        entry.error = error.what();
    }
    return entry;
}

} // namespace Selvane
