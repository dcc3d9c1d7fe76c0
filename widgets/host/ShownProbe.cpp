/*
 * When the probe variable is set, prints a line to stdout once each window the host had at install
 * time has painted or been destroyed, and another each time the host is placed anew. FirstPaints,
 * owned by the host, catches each window's first Paint event with an event filter and deletes
 * itself after its single report.
 */
#include "widgets/host/ShownProbe.hpp"

#include "widgets/host/WidgetHost.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace WidgetHost {

namespace {

class FirstPaints final : public QObject {
public:
    // The count printed is the number of windows at construction, even when some are destroyed
    // before they paint.
    explicit FirstPaints(Host& host) : QObject(&host), count_(host.windows().size())
    {
        for (WidgetWindow* window : host.windows()) {
            waiting_.push_back(window);
            window->installEventFilter(this);
            // A widget removed before it painted is no longer waited for.
            connect(window, &QObject::destroyed, this, [this, window] { painted(window); });
        }
        if (waiting_.empty()) {
            QTimer::singleShot(0, this, &FirstPaints::report);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            painted(watched);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void painted(QObject* window)
    {
        // removeAll finds nothing for a window that already painted, so its later destruction does
        // not report a second time.
        if (waiting_.removeAll(window) > 0 && waiting_.empty()) {
            // Once the paint under way has been delivered.
            QTimer::singleShot(0, this, &FirstPaints::report);
        }
    }

    void report()
    {
        std::printf("widgets-shown %zu on %s\n", count_, qPrintable(QGuiApplication::platformName()));
        std::fflush(stdout);
        deleteLater();
    }

    std::size_t count_;
    QList<QObject*> waiting_;
};

} // namespace

void installShownProbe(Host& host)
{
    if (std::getenv("ORVESSA_WIDGET_HOST_PROBE") != nullptr) {
        new FirstPaints(host);
        QObject::connect(&host, &Host::placedAnew, &host, [&host] {
            std::printf("widgets-placed %zu\n", host.windows().size());
            std::fflush(stdout);
        });
    }
}

} // namespace WidgetHost
