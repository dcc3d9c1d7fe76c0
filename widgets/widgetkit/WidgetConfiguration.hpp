#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "widgets/widgetkit/Timeline.hpp"
#include "widgets/widgetkit/TimelineProviderContext.hpp"
#include "widgets/widgetkit/WidgetEnvironment.hpp"
#include "widgets/widgetkit/WidgetFamily.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace WidgetKit {

// A timeline entry as the host sees it: the instant it is shown from and the extension's own value,
// which only the configuration that made it looks into.
struct AnyTimelineEntry {
    Heliq::Date date;
    std::shared_ptr<const void> value;
};

using AnyTimeline = Timeline<AnyTimelineEntry>;

// One widget of an extension as the host uses it: its kind, gallery texts and families, its provider's
// three requests and the view of an entry. Each completion is called exactly once, before the call
// returns.
class WidgetConfiguration {
public:
    virtual ~WidgetConfiguration() = default;

    virtual std::string kind() const = 0;
    virtual std::string displayName() const = 0;
    virtual std::string description() const = 0;
    virtual std::vector<WidgetFamily> supportedFamilies() const = 0;

    virtual AnyTimelineEntry placeholder(const TimelineProviderContext& context) const = 0;
    virtual void getSnapshot(const TimelineProviderContext& context,
                             const std::function<void(AnyTimelineEntry)>& completion) const = 0;
    virtual void getTimeline(const TimelineProviderContext& context,
                             const std::function<void(AnyTimeline)>& completion) const = 0;

    // A new view of an entry this configuration made, owned by `parent`.
    virtual QWidget* makeView(const AnyTimelineEntry& entry, const WidgetEnvironment& environment,
                              QWidget* parent) const = 0;

protected:
    WidgetConfiguration() = default;
    WidgetConfiguration(const WidgetConfiguration&) = default;
    WidgetConfiguration& operator=(const WidgetConfiguration&) = default;
};

} // namespace WidgetKit
