#pragma once

#include "services/interfaces/WidgetCenter.hpp"

#include <QDBusConnection>

namespace platform {

// Tells the widget hosts to reload by sending the reload signal (WidgetReloadSignal.hpp) on the session
// bus. Without a bus, or with no host listening, nothing happens.
class DBusWidgetCenter final : public WidgetCenter {
public:
    // The user's session bus.
    DBusWidgetCenter();
    // Another bus (a private one in tests).
    explicit DBusWidgetCenter(QDBusConnection bus);

    void reloadAllTimelines() override;

private:
    QDBusConnection bus_;
};

} // namespace platform
