#pragma once

#include "widgets/widgetkit/TimelineReloadPolicy.hpp"

#include <vector>

namespace WidgetKit {

// The entries a provider hands the host, each shown from its own date on, and when to ask again.
template <typename Entry>
struct Timeline {
    std::vector<Entry> entries;
    TimelineReloadPolicy policy;
};

} // namespace WidgetKit
