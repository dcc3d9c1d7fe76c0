/*
 * Measures startup. When ORVESSA_STARTUP_PROBE is set (only its presence is checked), a filter on
 * the main window waits for the first paint. It prints the wall-clock time in nanoseconds to
 * stdout, then 500 ms later prints resident and peak memory read from /proc/self/status, and quits
 * the application.
 */
#include "app/views/StartupProbe.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace Orvessa {

namespace {

// Returns the first number after "Name:", e.g. 12345 from "VmRSS:   12345 kB". Returns -1 when the
// file cannot be opened or the field is absent.
long statusField(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().split(' ').front().toLong();
        }
    }
    return -1;
}

class FirstPaint final : public QObject {
public:
    // Parented to the window, so the filter is destroyed with it.
    explicit FirstPaint(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // seen_ keeps the report to the first paint only, even though later paints still pass
        // through here.
        if (!seen_ && event->type() == QEvent::Paint) {
            seen_ = true;
            // Report once the paint that is under way has been delivered.
            QTimer::singleShot(0, this, [] {
                timespec now {};
                clock_gettime(CLOCK_REALTIME, &now);
                // The nanoseconds are zero-padded to nine digits so the two parts read as one
                // integer: tv_sec 5 and tv_nsec 42 print as 5000000042.
                std::printf("first-paint-realtime-ns %lld%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
                std::fflush(stdout);
                QTimer::singleShot(500, qApp, [] {
                    std::printf("rss-kb %ld\nhwm-kb %ld\n", statusField("VmRSS"), statusField("VmHWM"));
                    std::fflush(stdout);
                    QCoreApplication::quit();
                });
            });
        }
        // The event is never consumed, so the window still paints normally.
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

} // namespace

void installStartupProbe(QWidget& mainWindow)
{
    if (std::getenv("ORVESSA_STARTUP_PROBE") != nullptr) {
        new FirstPaint(mainWindow);
    }
}

} // namespace Orvessa
