#pragma once

#include "services/interfaces/Clock.hpp"
#include "widgets/widgetkit/WidgetFamily.hpp"

#include <memory>

namespace WidgetKit {

// What a widget's view reads from the host besides its entry: the family it is drawn in and the clock
// its text timers count with.
struct WidgetEnvironment {
    WidgetFamily family = WidgetFamily::systemSmall;
    std::shared_ptr<const platform::Clock> clock = std::make_shared<platform::SystemClock>();
};

} // namespace WidgetKit
