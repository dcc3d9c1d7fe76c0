#pragma once

#include <QDBusConnection>
#include <QObject>

namespace platform {

// Listens on a bus for the application's "reload all timelines" signal (WidgetReloadSignal). Without a
// bus it stays silent: the widgets then reload only on their own schedule.
class WidgetReloadListener : public QObject {
    Q_OBJECT
public:
    explicit WidgetReloadListener(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // Whether the subscription reached a bus.
    bool isListening() const { return listening_; }

signals:
    void reloadRequested();

private slots:
    void receive();

private:
    bool listening_ = false;
};

} // namespace platform
