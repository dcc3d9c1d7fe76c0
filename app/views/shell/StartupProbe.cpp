#include "app/views/shell/StartupProbe.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <unistd.h>

namespace Orvessa {

namespace {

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

// Milliseconds since the kernel started this process (its start time has a resolution of one clock tick).
long processAgeMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20) {
        return -1;
    }
    const double startSeconds = fields.at(19).toDouble() / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<long>((now.tv_sec + now.tv_nsec / 1e9 - startSeconds) * 1000);
}

class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Paint) {
            seen_ = true;
            // Report once the paint that is under way has been delivered.
            QTimer::singleShot(0, this, [] {
                timespec now {};
                clock_gettime(CLOCK_REALTIME, &now);
                std::printf("first-paint-realtime-ns %lld%09ld\nfirst-paint-process-ms %ld\n",
                            static_cast<long long>(now.tv_sec), now.tv_nsec, processAgeMs());
                std::fflush(stdout);
                QTimer::singleShot(500, qApp, [] {
                    std::printf("rss-kb %ld\nhwm-kb %ld\n", statusField("VmRSS"), statusField("VmHWM"));
                    std::fflush(stdout);
                    QCoreApplication::quit();
                });
            });
        }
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
