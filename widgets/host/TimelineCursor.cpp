/*
 * Scans a timeline's entries to pick the one current at an instant and when that next changes.
 */
#include "widgets/host/TimelineCursor.hpp"

#include <algorithm>

namespace WidgetHost::TimelineCursor {

std::size_t entryIndex(const WidgetKit::AnyTimeline& timeline, Heliq::Date now)
{
    std::size_t index = 0;
    for (std::size_t candidate = 0; candidate < timeline.entries.size(); ++candidate) {
        if (timeline.entries[candidate].date <= now) {
            index = candidate;
        }
    }
    return index;
}

Heliq::Date nextChange(const WidgetKit::AnyTimeline& timeline, Heliq::Date now)
{
    // Starting from the reload date means it is returned when no entry comes later; at 9:30,
    // entries at 9:00 and 10:00 with a reload at 11:00 give 10:00.
    Heliq::Date next = timeline.policy.date;
    for (const auto& entry : timeline.entries) {
        if (entry.date > now) {
            next = std::min(next, entry.date);
        }
    }
    return next;
}

} // namespace WidgetHost::TimelineCursor
