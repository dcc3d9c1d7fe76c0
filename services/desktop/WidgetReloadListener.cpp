/*
 * Subscribes to the widget reload signal on the given bus and re-emits it as reloadRequested().
 * The empty service name accepts the signal from any sender, and listening_ records whether the
 * subscription succeeded.
 */
#include "services/desktop/WidgetReloadListener.hpp"

#include "services/desktop/WidgetReloadSignal.hpp"

namespace platform {

WidgetReloadListener::WidgetReloadListener(QDBusConnection bus, QObject* parent) : QObject(parent)
{
    if (!bus.isConnected()) {
        return;
    }
    listening_ = bus.connect(QString(), QString::fromLatin1(WidgetReloadSignal::path),
                             QString::fromLatin1(WidgetReloadSignal::interface),
                             QString::fromLatin1(WidgetReloadSignal::name), this, SLOT(receive()));
}

void WidgetReloadListener::receive()
{
    emit reloadRequested();
}

} // namespace platform
