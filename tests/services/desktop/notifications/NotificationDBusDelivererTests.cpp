/*
 * Runs the D-Bus deliverer against a test notification server on a private dbus-daemon, started
 * once for the whole suite and named in DBUS_SESSION_BUS_ADDRESS so that deliverers made without a
 * connection reach it. A test that needs the server registers it on a connection of its own under
 * the deliverer's service name and object path, then checks what the server recorded: texts, icon,
 * hints, timeout and the body's escaping for each set of capabilities. Other tests ask whether the
 * service answers with and without the server, and with no bus at all. TearDown unregisters and
 * disconnects the server, so each test starts with the name free; without dbus-daemon every test
 * is skipped.
 */
#include "services/desktop/NotificationDBusDeliverer.hpp"

#include "PrayerCore/Reminders/NotificationScheduler.hpp"
#include "services/desktop/DesktopNotificationCenter.hpp"
#include "tests/services/desktop/notifications/NotificationServer.hpp"
#include "tests/services/desktop/notifications/NotificationTestSupport.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>
#include <memory>

namespace {

using namespace notification_test;
using platform::NotificationDBusDeliverer;
using PrayerCore::NotificationAuthorizationStatus;
using PrayerCore::NotificationRequest;

// A bus of our own for the whole test program: no service files, so nothing is activatable.
class PrivateSessionBus {
public:
    // Returns null when dbus-daemon cannot be found, and throws when it starts but prints no
    // address within the timeout.
    static std::unique_ptr<PrivateSessionBus> start()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return nullptr;
        auto bus = std::unique_ptr<PrivateSessionBus>(new PrivateSessionBus);
        const auto config = bus->folder_.path() / "session.conf";
        // A session bus listening in the temporary folder, with external authentication and a
        // policy that lets any connection own any name and send anywhere.
        storage_test::writeBytes(config, R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" + bus->folder_.path().string() + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
        // --nofork keeps the daemon as this child process so that terminate reaches it, and
        // --print-address=1 writes its address on standard output.
        bus->process_.start(daemon, {QStringLiteral("--config-file=") + QString::fromStdString(config.string()),
                                     QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!bus->process_.waitForStarted(20000))
            throw std::runtime_error("dbus-daemon did not start");
        // Waits until a full line has arrived, since the address may come in pieces.
        while (!bus->process_.canReadLine())
            if (!bus->process_.waitForReadyRead(20000))
                throw std::runtime_error("dbus-daemon printed no address");
        bus->address_ = QString::fromUtf8(bus->process_.readLine()).trimmed();
        return bus;
    }

    // Asks the daemon to stop, and kills it if it has not ended within three seconds.
    ~PrivateSessionBus()
    {
        process_.terminate();
        if (!process_.waitForFinished(3000))
            process_.kill();
        process_.waitForFinished(3000);
    }

    const QString& address() const { return address_; }

private:
    // Private so that a bus only comes from start(), with its daemon running and its address read.
    PrivateSessionBus() = default;
    storage_test::TemporaryFolder folder_;
    QProcess process_;
    QString address_;
};

class NotificationDBusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        application();
        // Released to a raw pointer because the static lives across tests; TearDownTestSuite
        // deletes it.
        bus = PrivateSessionBus::start().release();
        if (bus)
            ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8().constData(), 1);
    }

    static void TearDownTestSuite()
    {
        delete bus;
        bus = nullptr;
    }

    void SetUp() override
    {
        if (!bus)
            GTEST_SKIP() << "dbus-daemon is not installed";
    }

    void TearDown() override
    {
        if (serverConnection) {
            // The name and object are given up so the next test's deliverer finds no server until
            // that test starts one.
            serverConnection->unregisterService(QString::fromLatin1(NotificationDBusDeliverer::serviceName));
            serverConnection->unregisterObject(QString::fromLatin1(NotificationDBusDeliverer::objectPath));
            // Qt hands back an existing connection for a name still in use, so the named
            // connection is closed here and the next startServer gets a new one.
            QDBusConnection::disconnectFromBus(serverConnection->name());
        }
    }

    // Starts the notification server on a connection of its own, as another program would.
    void startServer()
    {
        serverConnection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(bus->address(), QStringLiteral("notification-server")));
        ASSERT_TRUE(serverConnection->isConnected());
        ASSERT_TRUE(serverConnection->registerVirtualObject(QString::fromLatin1(NotificationDBusDeliverer::objectPath),
                                                            &server));
        ASSERT_TRUE(serverConnection->registerService(QString::fromLatin1(NotificationDBusDeliverer::serviceName)));
    }

    bool waitForNotifications(std::size_t count)
    {
        // True once the server has recorded at least count notifications; false if that does not
        // happen.
        return pumpUntil(executor, [&] { return server.notifications.size() >= count; });
    }

    static PrivateSessionBus* bus;
    platform::ManualExecutor executor;
    NotificationServer server;
    std::unique_ptr<QDBusConnection> serverConnection;
};

PrivateSessionBus* NotificationDBusTest::bus = nullptr;

TEST_F(NotificationDBusTest, ADueRequestReachesTheServerWithItsTextsAndSound)
{
    startServer();
    const Heliq::Date start = Heliq::Date::sinceReferenceDate(773000000);
    FakeClock clock(start);
    storage_test::TemporaryFolder folder;
    auto alarm = std::make_unique<FakeAlarm>();
    FakeAlarm* alarmSeen = alarm.get();
    platform::DesktopNotificationCenter center(clock, folder.path(), std::make_unique<NotificationDBusDeliverer>(),
                                               std::move(alarm));

    run(center.add(NotificationRequest{"orvessa.fajr", {"Fajr", "It is time for Fajr — الفجر.", true},
                                       PrayerCore::TimeIntervalNotificationTrigger{60, false}}));
    run(center.add(NotificationRequest{"orvessa.quiet", {"Sunrise", "Quiet", false},
                                       PrayerCore::TimeIntervalNotificationTrigger{61, false}}));
    // Both intervals, 60 and 61 seconds, are due now.
    clock.advance(61);
    alarmSeen->fire();
    ASSERT_TRUE(waitForNotifications(2));

    // The notification due at 60 seconds comes first.
    const auto& loud = server.notifications[0];
    EXPECT_EQ(loud.applicationName, QStringLiteral("Orvessa"));
    EXPECT_EQ(loud.icon, QStringLiteral("org.orvessa.Orvessa"));
    EXPECT_EQ(loud.replacesId, 0u);
    EXPECT_EQ(loud.summary, QStringLiteral("Fajr"));
    EXPECT_EQ(loud.body, QStringLiteral("It is time for Fajr — الفجر."));
    EXPECT_TRUE(loud.actions.isEmpty());
    // A request with sound names a sound in its hints, a silent one asks the server to suppress
    // sound; both carry the desktop entry.
    EXPECT_EQ(loud.hints, (QVariantMap{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")},
                                       {QStringLiteral("desktop-entry"), QStringLiteral("org.orvessa.Orvessa")}}));
    // -1 leaves the expiry to the server, as the notification specification defines it.
    EXPECT_EQ(loud.expireTimeout, -1);

    const auto& quiet = server.notifications[1];
    EXPECT_EQ(quiet.summary, QStringLiteral("Sunrise"));
    EXPECT_EQ(quiet.icon, QStringLiteral("org.orvessa.Orvessa"));
    EXPECT_EQ(quiet.hints, (QVariantMap{{QStringLiteral("suppress-sound"), true},
                                        {QStringLiteral("desktop-entry"), QStringLiteral("org.orvessa.Orvessa")}}));
}

TEST_F(NotificationDBusTest, TheBodyIsEscapedExactlyForAServerThatReadsMarkup)
{
    const struct {
        QStringList capabilities;
        QString body;
    } cases[] = {
        {{QStringLiteral("body"), QStringLiteral("body-markup")}, QStringLiteral("Asr in A&amp;B &lt;C&gt; — \"5\"")},
        {{QStringLiteral("body")}, QStringLiteral("Asr in A&B <C> — \"5\"")},
        {{}, QStringLiteral("Asr in A&B <C> — \"5\"")},
    };
    startServer();
    NotificationDBusDeliverer deliverer;
    std::size_t count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capabilities.join(u',').toStdString());
        server.capabilities = c.capabilities;
        // The test notification goes the same way as a reminder.
        deliverer.deliver(NotificationRequest{"orvessa.test", {"Orvessa <Test>", "Asr in A&B <C> — \"5\"", true},
                                              PrayerCore::TimeIntervalNotificationTrigger{3, false}},
                          true);
        // Each round waits for one more notification than the last, since the server keeps them
        // all.
        ASSERT_TRUE(waitForNotifications(++count));
        const auto& shown = server.notifications.back();
        EXPECT_EQ(shown.body, c.body);
        // The summary is not escaped, whatever the capabilities.
        EXPECT_EQ(shown.summary, QStringLiteral("Orvessa <Test>"));
        EXPECT_EQ(shown.icon, QStringLiteral("org.orvessa.Orvessa"));
        EXPECT_EQ(shown.hints.value(QStringLiteral("desktop-entry")), QStringLiteral("org.orvessa.Orvessa"));
    }
}

TEST_F(NotificationDBusTest, TheServiceAnswersOnlyWhileAServerOwnsItsName)
{
    NotificationDBusDeliverer deliverer;  // DBUS_SESSION_BUS_ADDRESS names the private bus
    // No server owns the name yet, and the private bus has no service files to start one, so the
    // service does not answer.
    EXPECT_FALSE(run(deliverer.serviceAnswers()));
    startServer();
    EXPECT_TRUE(run(deliverer.serviceAnswers()));
    serverConnection->unregisterService(QString::fromLatin1(NotificationDBusDeliverer::serviceName));
    // Answers stop as soon as the name is given up.
    EXPECT_FALSE(run(deliverer.serviceAnswers()));
}

TEST_F(NotificationDBusTest, AuthorisationIsGrantedWithTheServerAndDeniedWithoutIt)
{
    FakeClock clock(Heliq::Date::sinceReferenceDate(773000000));
    storage_test::TemporaryFolder folder;
    platform::DesktopNotificationCenter center(clock, folder.path(), std::make_unique<NotificationDBusDeliverer>(),
                                               std::make_unique<FakeAlarm>());
    // No server is running yet, so the center reports denied and a request for access is refused.
    EXPECT_EQ(run(center.currentAuthorizationStatus()), NotificationAuthorizationStatus::denied);
    EXPECT_FALSE(run(PrayerCore::NotificationScheduler::requestAccess(center)));

    startServer();
    EXPECT_EQ(run(center.currentAuthorizationStatus()), NotificationAuthorizationStatus::authorized);
    EXPECT_TRUE(run(PrayerCore::NotificationScheduler::requestAccess(center)));
}

TEST_F(NotificationDBusTest, WithoutABusNothingAnswersAndNothingBreaks)
{
    storage_test::TemporaryFolder folder;
    // A socket path in an empty temporary folder, so connecting to it fails.
    const QString nowhere = QStringLiteral("unix:path=") + QString::fromStdString((folder.path() / "no-bus").string());
    NotificationDBusDeliverer deliverer(QDBusConnection::connectToBus(nowhere, QStringLiteral("nowhere")));
    EXPECT_FALSE(run(deliverer.serviceAnswers()));
    // Delivering over the failed connection must return without throwing.
    deliverer.deliver(NotificationRequest{"a", {"t", "b", true}, PrayerCore::TimeIntervalNotificationTrigger{}}, true);
    // Removes the named connection from Qt's list of connections.
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

} // namespace
