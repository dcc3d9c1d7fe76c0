/*
 * Tests that DBusWidgetCenter puts its reload signal on a private bus, where a second connection
 * receives it, and that without a bus it neither sends nor throws. The host connects its slot
 * first and waits for the match rule, so the application's signals cannot go out before the bus
 * knows to route them.
 */
#include "services/desktop/DBusWidgetCenter.hpp"
#include "services/desktop/WidgetReloadSignal.hpp"

#include "PrivateBus.hpp"
#include "QtTestSupport.hpp"

#include <QObject>

namespace {

// What a widget host does: counts the reload signals it receives.
class ReloadReceiver : public QObject {
    Q_OBJECT

public:
    int received = 0;

public Q_SLOTS:
    void reload() { ++received; }
};

} // namespace

TEST(DBusWidgetCenter, SendsTheReloadSignalOnTheBus)
{
    PrivateBus bus;
    if (!bus.available())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QDBusConnection host = bus.connect(QStringLiteral("host"));
    ReloadReceiver receiver;
    ASSERT_TRUE(host.connect(QString(), QString::fromLatin1(platform::WidgetReloadSignal::path),
                             QString::fromLatin1(platform::WidgetReloadSignal::interface),
                             QString::fromLatin1(platform::WidgetReloadSignal::name), &receiver, SLOT(reload())));
    // Without this wait, signals sent right after may reach the bus before the host's match rule
    // does and be dropped.
    waitForMatchRules(host);

    platform::DBusWidgetCenter center(bus.connect(QStringLiteral("application")));
    center.reloadAllTimelines();
    center.reloadAllTimelines();
    ASSERT_TRUE(waitUntil([&] { return receiver.received == 2; }));
    // The extra 50 ms lets any duplicate delivery arrive, so the exact count below catches more
    // than two signals.
    runEventsFor(50);
    EXPECT_EQ(receiver.received, 2);
}

TEST(DBusWidgetCenter, WithoutABusNothingHappens)
{
    // A connection by a name that was never connected: sending on it must just do nothing.
    platform::DBusWidgetCenter center(QDBusConnection(QStringLiteral("orvessa-test-no-bus")));
    EXPECT_NO_THROW(center.reloadAllTimelines());
}

#include "DBusWidgetCenterTests.moc"
