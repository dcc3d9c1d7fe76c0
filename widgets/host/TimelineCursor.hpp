#pragma once

#include "widgets/widgetkit/WidgetConfiguration.hpp"

#include <cstddef>

// Which entry of a timeline a widget shows at an instant, and when that next changes.
namespace WidgetHost::TimelineCursor {

// The last entry whose date has come; the first entry while none has (a timeline asked for just now
// starts at about now). A timeline without entries gives 0 as well; callers check for entries first.
std::size_t entryIndex(const WidgetKit::AnyTimeline& timeline, Heliq::Date now);

// The earlier of the next entry's date after `now` and the reload instant.
Heliq::Date nextChange(const WidgetKit::AnyTimeline& timeline, Heliq::Date now);

} // namespace WidgetHost::TimelineCursor
