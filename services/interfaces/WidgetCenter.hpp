#pragma once

namespace platform {

// Tells the widget host that the shared widget record changed.
class WidgetCenter {
public:
    virtual ~WidgetCenter() = default;

    // Asks every widget to read the record again and rebuild its timeline. Never fails; without a
    // host listening nothing happens.
    virtual void reloadAllTimelines() = 0;

protected:
    WidgetCenter() = default;
    WidgetCenter(const WidgetCenter&) = default;
    WidgetCenter& operator=(const WidgetCenter&) = default;
};

} // namespace platform
