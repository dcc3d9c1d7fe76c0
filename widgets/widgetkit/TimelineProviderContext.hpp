#pragma once

#include "widgets/widgetkit/WidgetFamily.hpp"

#include <QSize>

namespace WidgetKit {

// What the host tells a provider about the request: the family asked for, whether the entry is for the
// widget gallery's preview rather than a placed widget, and the size it will be drawn in.
struct TimelineProviderContext {
    WidgetFamily family = WidgetFamily::systemSmall;
    bool isPreview = false;
    QSize displaySize = widgetSize(WidgetFamily::systemSmall);

    static TimelineProviderContext forFamily(WidgetFamily family, bool isPreview = false)
    {
        return {family, isPreview, widgetSize(family)};
    }
};

} // namespace WidgetKit
