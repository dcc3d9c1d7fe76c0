/*
 * Measures start-up for a benchmark: an event filter on the main window notes its first paint,
 * prints the wall clock and the process age, and half a second later either prints memory and
 * quits, or, when a query is given, drives a city search and prints its duration and memory before
 * quitting. Timings come from clock_gettime and /proc/self/stat, memory from /proc/self/status,
 * and each report is flushed to standard output as soon as it is printed.
 */
#include "app/views/shell/StartupProbe.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <unistd.h>

namespace Orvessa {

namespace {

// Reads a numeric field of /proc/self/status: for the line "VmRSS:    5120 kB" and the name
// "VmRSS" it strips the prefix, trims to "5120 kB" and keeps the first word, giving 5120. Returns
// -1 when the file cannot be opened or no line carries the field.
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
    // Index 19, counted from the state field, is the 22nd field: the start time in clock ticks
    // since boot, hence the comparison with CLOCK_BOOTTIME. With 100 ticks per second, 250 ticks
    // give 2.5 s.
    const double startSeconds = fields.at(19).toDouble() / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<long>((now.tv_sec + now.tv_nsec / 1e9 - startSeconds) * 1000);
}

void reportMemoryAndQuit(const char* prefix)
{
    std::printf("%srss-kb %ld\n%shwm-kb %ld\n", prefix, statusField("VmRSS"), prefix, statusField("VmHWM"));
    std::fflush(stdout);
    QCoreApplication::quit();
}

// Opens the Locations screen, searches for the text as a person would, and reports the memory once the
// search has answered: what a search costs the running application.
void searchThenReport(QWidget& window, const QString& query)
{
    auto* sidebar = window.findChild<QListWidget*>(QStringLiteral("sidebar"));
    // Every row whose data is "locations" is made current; choosing the row is what puts that
    // screen and its search field in the window.
    for (int row = 0; sidebar != nullptr && row < sidebar->count(); ++row) {
        if (sidebar->item(row)->data(Qt::UserRole).toString() == QStringLiteral("locations")) {
            sidebar->setCurrentRow(row);
        }
    }
    auto* field = window.findChild<QLineEdit*>(QStringLiteral("query"));
    auto* search = window.findChild<QPushButton*>(QStringLiteral("search"));
    if (field == nullptr || search == nullptr) {
        std::printf("search-failed no city search on the screen\n");
        reportMemoryAndQuit("");
        return;
    }
    field->setText(query);
    timespec started {};
    clock_gettime(CLOCK_MONOTONIC, &started);
    search->click();
    // Polls every millisecond until the progress bar named searchProgress is hidden or absent; the
    // timer is a child of the window.
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [poll, &window, started] {
        auto* progress = window.findChild<QProgressBar*>(QStringLiteral("searchProgress"));
        if (progress != nullptr && progress->isVisible()) {
            return;
        }
        poll->stop();
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The seconds and the nanoseconds are subtracted separately and then combined: a start at
        // 1.9 s and an answer at 2.1 s give 1000 - 800 = 200 ms.
        std::printf("search-ms %ld\n", static_cast<long>((now.tv_sec - started.tv_sec) * 1000
                                                           + (now.tv_nsec - started.tv_nsec) / 1000000));
        std::fflush(stdout);
        QTimer::singleShot(500, qApp, [] { reportMemoryAndQuit("search-"); });
    });
    poll->start(1);
}

class FirstPaint final : public QObject {
public:
    explicit FirstPaint(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Paint) {
            seen_ = true;
            // Report once the paint that is under way has been delivered.
            QTimer::singleShot(0, this, [this] {
                timespec now {};
                clock_gettime(CLOCK_REALTIME, &now);
                // The seconds and the nanoseconds padded to nine digits are printed side by side,
                // so 12 s and 5 ns read as 12000000005, the time in nanoseconds.
                std::printf("first-paint-realtime-ns %lld%09ld\nfirst-paint-process-ms %ld\n",
                            static_cast<long long>(now.tv_sec), now.tv_nsec, processAgeMs());
                std::fflush(stdout);
                QTimer::singleShot(500, this, [this] {
                    const char* query = std::getenv("ORVESSA_STARTUP_PROBE_QUERY");
                    if (query == nullptr || *query == '\0') {
                        reportMemoryAndQuit("");
                        return;
                    }
                    std::printf("rss-kb %ld\nhwm-kb %ld\n", statusField("VmRSS"), statusField("VmHWM"));
                    std::fflush(stdout);
                    searchThenReport(window_, QString::fromUtf8(query));
                });
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
    bool seen_ = false;
};

} // namespace

void installStartupProbe(QWidget& mainWindow)
{
    // Only the presence of the variable counts, so even an empty value turns the probe on.
    if (std::getenv("ORVESSA_STARTUP_PROBE") != nullptr) {
        new FirstPaint(mainWindow);
    }
}

} // namespace Orvessa
