#pragma once

#include "widgets/widgetkit/WidgetConfiguration.hpp"

#include <memory>
#include <vector>

namespace WidgetKit {

// The widgets an extension offers, in gallery order. The host asks for them whenever it needs them, so
// that their texts follow whatever the extension reads at that moment.
class WidgetBundle {
public:
    virtual ~WidgetBundle() = default;
    virtual std::vector<std::unique_ptr<WidgetConfiguration>> body() const = 0;

protected:
    WidgetBundle() = default;
    WidgetBundle(const WidgetBundle&) = default;
    WidgetBundle& operator=(const WidgetBundle&) = default;
};

} // namespace WidgetKit
