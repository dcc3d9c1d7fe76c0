/*
 * Sends the widget reload signal on a bus chosen at construction, with the path, interface and
 * name taken from WidgetReloadSignal. The default constructor delegates to the session bus.
 */
#include "services/desktop/DBusWidgetCenter.hpp"

#include "services/desktop/WidgetReloadSignal.hpp"

#include <QDBusMessage>

#include <utility>

namespace platform {

DBusWidgetCenter::DBusWidgetCenter() : DBusWidgetCenter(QDBusConnection::sessionBus()) {}

DBusWidgetCenter::DBusWidgetCenter(QDBusConnection bus) : bus_(std::move(bus)) {}

void DBusWidgetCenter::reloadAllTimelines()
{
    // A disconnected bus sends nothing.
    if (!bus_.isConnected())
        return;
    bus_.send(QDBusMessage::createSignal(QString::fromLatin1(WidgetReloadSignal::path),
                                         QString::fromLatin1(WidgetReloadSignal::interface),
                                         QString::fromLatin1(WidgetReloadSignal::name)));
}

} // namespace platform
