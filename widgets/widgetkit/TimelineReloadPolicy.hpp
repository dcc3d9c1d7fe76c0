#pragma once

#include "Heliq/DateUtilities/Date.hpp"

namespace WidgetKit {

// When the host asks a provider for a new timeline: at the given instant (or at once when it has passed).
struct TimelineReloadPolicy {
    Heliq::Date date;

    static TimelineReloadPolicy after(Heliq::Date date) { return TimelineReloadPolicy {date}; }

    bool operator==(const TimelineReloadPolicy&) const = default;
};

} // namespace WidgetKit
