// The tray label on each tick: a new label and tooltip line on the tray item (signals on the bus, no
// icon drawn), against the text update the same tick makes in the panel and in the main window, and
// against drawing the tray icon once, which the label's update never does.
#include "app/views/shell/MainView.hpp"
#include "app/views/shell/MenuView.hpp"
#include "app/views/today/KaabaIcon.hpp"
#include "services/desktop/StatusNotifierItem.hpp"

#include "tests/app/views/ViewTesting.hpp"
#include "tests/services/desktop/PrivateBus.hpp"

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// A panel's watcher that takes the item, so the item sends its signals as it does on a desktop.
class AcceptingWatcher final : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return QString(); }
};

struct Store {
    AppStoreTesting::StoreHarness harness;
    std::unique_ptr<Orvessa::AppStore> store;

    Store()
    {
        ViewTesting::application();
        harness.storePreferences(AppStoreTesting::manualPreferences());
        harness.location.status = static_cast<int>(platform::LocationAuthorizationStatus::denied);
        store = harness.makeStore();
        harness.settle();
    }

    // The 30-second timer, a minute later each time (the countdown changes every other tick in life).
    void tick()
    {
        harness.clock.current = harness.clock.current + 60;
        harness.timers.fire();
        harness.settle();
        QCoreApplication::processEvents();
    }
};

// Two labels as two ticks give them, taken in turn so every round is a change.
const QString labels[] = {QStringLiteral("Asr 15:10 (in 1 h 5 min)"), QStringLiteral("Asr 15:10 (in 1 h 4 min)")};

void trayLabelUpdate(benchmark::State& state)
{
    ViewTesting::application();
    PrivateBus bus;
    if (!bus.available()) {
        state.SkipWithError("dbus-daemon is not installed");
        return;
    }
    QDBusConnection panel = bus.connect(QStringLiteral("panel"));
    AcceptingWatcher watcher;
    panel.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher);
    panel.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    platform::StatusNotifierItem item(bus.connect(QStringLiteral("application")), QStringLiteral("org.orvessa.Orvessa"));
    item.start();
    QElapsedTimer waited;
    waited.start();
    while (item.state() != platform::StatusNotifierItem::State::registered && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const QString mark = QStringLiteral("Masjid al-Haram and Ka'bah · Orvessa");
    std::size_t round = 0;
    for (auto _ : state) {
        const QString& label = labels[round++ % 2];
        // What the shell does on a tick: the label and the tooltip's second line.
        item.setTitle(mark); // unchanged: announces nothing
        item.setToolTip(mark, label);
        item.setLabel(label, QStringLiteral("Asr 00:00 (in 0 h 0 min)"));
        // The item announces the changes once control is back in the loop.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(trayLabelUpdate)->Unit(benchmark::kMicrosecond);

void panelTick(benchmark::State& state)
{
    Store s;
    Orvessa::MenuView panel(*s.store);
    panel.resize(320, 480);
    for (auto _ : state) {
        // A tick a minute on: the store takes the new time and the panel's countdown text changes.
        s.tick();
    }
}
BENCHMARK(panelTick)->Unit(benchmark::kMicrosecond);

void mainWindowTick(benchmark::State& state)
{
    Store s;
    Orvessa::MainView window(*s.store);
    window.resize(1020, 740);
    for (auto _ : state) {
        // The same tick with the main window open on Today.
        s.tick();
    }
}
BENCHMARK(mainWindowTick)->Unit(benchmark::kMicrosecond);

void trayIconRedraw(benchmark::State& state)
{
    ViewTesting::application();
    for (auto _ : state) {
        QImage image(22, 22, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        Orvessa::drawKaabaMenuIcon(&painter, QRectF(0, 0, 22, 22), Qt::black);
        painter.end();
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(trayIconRedraw)->Unit(benchmark::kMicrosecond);

} // namespace
