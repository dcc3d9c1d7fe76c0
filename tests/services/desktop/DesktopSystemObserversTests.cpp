/*
 * Tests DesktopSystemObservers against its two kinds of source: a zone file in a temporary folder,
 * and a private bus standing in for the system bus. Counter subscribes to all four events and
 * counts deliveries. Each test waits for the count it expects, then runs events a little longer so
 * late duplicates show up before the exact check. In the bus test one connection owns the logind
 * and timedated names, and FakeLogind answers the session lookup. The observers learn their
 * session path from that answer before session signals can match.
 */
#include "services/desktop/DesktopSystemObservers.hpp"
#include "services/desktop/SystemBusListener.hpp"

#include "PrivateBus.hpp"
#include "QtTestSupport.hpp"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

using platform::DesktopSystemObservers;
using platform::SystemEvent;
namespace fs = std::filesystem;

namespace {

// Every event Counter subscribes to, so tests can also check that events they did not cause stayed
// at zero.
const SystemEvent allEvents[] = {SystemEvent::timeZoneChanged, SystemEvent::clockChanged, SystemEvent::didWake,
                                 SystemEvent::sessionDidBecomeActive};

// Counts the deliveries of every event.
struct Counter {
    // Events never delivered have no entry; operator[] inserts and returns zero for them.
    std::map<SystemEvent, int> counts;
    // Keeps every subscription alive for as long as the Counter lives; the handlers capture this,
    // so they must end with it.
    std::vector<std::unique_ptr<platform::Subscription>> subscriptions;

    explicit Counter(DesktopSystemObservers& observers)
    {
        for (SystemEvent event : allEvents)
            subscriptions.push_back(observers.observe(event, [this, event] { ++counts[event]; }));
    }
    // Not const, because the map's operator[] inserts missing events.
    int operator[](SystemEvent event) { return counts[event]; }
};

void writeFile(const fs::path& path, const std::string& text)
{
    // The temporary stream flushes and closes at the end of the statement, so the file is complete
    // once this returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A bus connection that never connects: the observers must work without any bus.
QDBusConnection noBus()
{
    return QDBusConnection(QStringLiteral("orvessa-test-no-bus"));
}

// Each test starts with a folder holding two zone files and a localtime symlink to the Jakarta
// one. Observers watch that link with no bus.
class ZoneFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        root_ = fs::path(folder_.path().toStdString());
        zone_ = root_ / "localtime";
        writeFile(root_ / "Asia-Jakarta", "TZif jakarta");
        writeFile(root_ / "Asia-Riyadh", "TZif riyadh");
        // The link exists before the observers are made, so they start by watching an existing
        // file.
        fs::create_symlink(root_ / "Asia-Jakarta", zone_);
        observers_ = std::make_unique<DesktopSystemObservers>(
            DesktopSystemObservers::Sources{zone_, noBus(), QStringLiteral("c1"), false});
        counter_ = std::make_unique<Counter>(*observers_);
    }

    // Replaces the zone file the way zone tools do: a new entry renamed over the old one.
    void replaceWith(const std::string& entry, bool symlink)
    {
        // The temporary sits in the same folder, so the rename below replaces the entry in one
        // step rather than copying.
        const fs::path temporary = root_ / "localtime.new";
        if (symlink)
            fs::create_symlink(root_ / entry, temporary);
        else
            writeFile(temporary, "TZif copy of " + entry);
        // rename swaps the directory entry, so a watch held only on the old file's inode would
        // miss this.
        fs::rename(temporary, zone_);
    }

    int zoneChanges() { return (*counter_)[SystemEvent::timeZoneChanged]; }

    QTemporaryDir folder_;
    fs::path root_;
    fs::path zone_;
    std::unique_ptr<DesktopSystemObservers> observers_;
    // Declared after observers_, so it is destroyed first and its subscriptions end while the
    // observers still exist.
    std::unique_ptr<Counter> counter_;
};

} // namespace

// One replacement must count as exactly one zone change, not one per file event it causes.
TEST_F(ZoneFileTest, ReplacingTheZoneLinkIsAZoneChange)
{
    replaceWith("Asia-Riyadh", true);
    ASSERT_TRUE(waitUntil([&] { return zoneChanges() >= 1; }));
    runEventsFor(100);
    EXPECT_EQ(zoneChanges(), 1);
}

// Link to regular file, then an in-place edit, then back to a link: three changes, one each. The
// in-place edit is seen only if the watch moved to the new file.
TEST_F(ZoneFileTest, ChangesAreSeenAgainAfterTheFileWasReplaced)
{
    replaceWith("Asia-Riyadh", false); // a regular file now
    ASSERT_TRUE(waitUntil([&] { return zoneChanges() == 1; }));
    runEventsFor(50);
    // Written in place: only a watch on the new file sees this.
    writeFile(zone_, "TZif edited in place, longer than before");
    ASSERT_TRUE(waitUntil([&] { return zoneChanges() == 2; }));
    replaceWith("Asia-Jakarta", true);
    ASSERT_TRUE(waitUntil([&] { return zoneChanges() == 3; }));
    runEventsFor(50);
    EXPECT_EQ(zoneChanges(), 3);
}

// Writing and renaming an unrelated file in the same folder must raise neither a zone change nor
// any other event.
TEST_F(ZoneFileTest, OtherFilesInTheFolderAreIgnored)
{
    writeFile(root_ / "hostname", "orvessa");
    fs::rename(root_ / "hostname", root_ / "hostname2");
    runEventsFor(300);
    EXPECT_EQ(zoneChanges(), 0);
    EXPECT_EQ((*counter_)[SystemEvent::didWake], 0);
}

TEST_F(ZoneFileTest, AnEndedSubscriptionIsNotCalledAndAHandlerMayEndTheObservers)
{
    // Ending the counter's subscriptions first: were they still called, they would touch a
    // destroyed Counter.
    counter_.reset();
    int calls = 0;
    auto subscription = observers_->observe(SystemEvent::timeZoneChanged, [&] {
        ++calls;
        // The observers are destroyed from inside their own handler, while the delivery is still
        // running.
        observers_.reset(); // the handler ends everything, its own source included
    });
    replaceWith("Asia-Riyadh", true);
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    // A subscription that outlives its observers must still be destroyable.
    subscription.reset();
    EXPECT_EQ(observers_, nullptr);
}

TEST(DesktopSystemObservers, WithoutAnyBusOrZoneFileNothingFails)
{
    // No zone file, a bus that never connects, an empty third field: all sources absent.
    DesktopSystemObservers observers(DesktopSystemObservers::Sources{"/nonexistent/localtime", noBus(), {}, true});
    Counter counter(observers);
    runEventsFor(50);
    for (SystemEvent event : allEvents)
        EXPECT_EQ(counter[event], 0);
}

namespace {

// Stands in for logind's manager object: answers GetSession with the session's object path.
class FakeLogind final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Only the two session lookups are handled; returning false leaves every other call unhandled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("GetSession") && message.member() != QLatin1String("GetSessionByPID"))
            return false;
        // Both lookups get the same session path, whatever their arguments.
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(sessionPath))));
        return true;
    }
    // Ends in c1, the session named in the observers' Sources in the bus test.
    inline static const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");
};

// Builds the standard PropertiesChanged signal, whose arguments are the interface name, the
// changed properties and the invalidated names, in that order.
QDBusMessage propertiesChanged(const QString& path, const QString& interface, const QVariantMap& changed,
                               const QStringList& invalidated = {})
{
    QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << interface << changed << invalidated;
    return signal;
}

} // namespace

TEST(DesktopSystemObservers, FollowsTimedatedAndLogindOnTheSystemBus)
{
    PrivateBus bus;
    if (!bus.available())
        GTEST_SKIP() << "dbus-daemon is not installed";
    // The services' side: one connection owning both names.
    QDBusConnection services = bus.connect(QStringLiteral("services"));
    ASSERT_TRUE(services.isConnected());
    // Owning the well-known names makes calls the observers address to them arrive on this
    // connection.
    ASSERT_TRUE(services.registerService(QStringLiteral("org.freedesktop.login1")));
    ASSERT_TRUE(services.registerService(QStringLiteral("org.freedesktop.timedate1")));
    FakeLogind logind;
    // Registered at the manager path, so GetSession calls reach FakeLogind.
    ASSERT_TRUE(services.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &logind));

    QDBusConnection system = bus.connect(QStringLiteral("observers"));
    // Empty zone path: only the bus sources are tested here.
    DesktopSystemObservers observers(DesktopSystemObservers::Sources{{}, system, QStringLiteral("c1"), false});
    Counter counter(observers);
    // Session signals can only be matched once the listener knows which session path to match.
    ASSERT_TRUE(waitUntil([&] { return observers.systemBusListener()->sessionPath() == FakeLogind::sessionPath; }));
    // The match rule for the session's changes was sent once the session was known.
    waitForMatchRules(system);

    const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
    const QString timedate = QStringLiteral("org.freedesktop.timedate1");
    // PrepareForSleep with true announces going to sleep; false announces waking, the case that
    // counts as didWake.
    auto sleep = [&](bool starting) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << starting;
        services.send(signal);
    };

    // What does not count: going to sleep, a session turning inactive, other properties.
    sleep(true);
    // Turning inactive must not count as becoming active.
    services.send(propertiesChanged(FakeLogind::sessionPath, sessionInterface, {{"Active", false}}));
    services.send(propertiesChanged(FakeLogind::sessionPath, sessionInterface, {{"IdleHint", true}}));
    // A timedate property other than Timezone is ignored.
    services.send(propertiesChanged(QStringLiteral("/org/freedesktop/timedate1"), timedate, {{"NTP", true}}));
    // What does.
    sleep(false);
    services.send(propertiesChanged(FakeLogind::sessionPath, sessionInterface, {{"Active", true}}));
    services.send(propertiesChanged(QStringLiteral("/org/freedesktop/timedate1"), timedate,
                                    {{"Timezone", QStringLiteral("Asia/Jakarta")}}));

    // All three expected events may arrive in any order, so the wait checks them together.
    ASSERT_TRUE(waitUntil([&] {
        return counter[SystemEvent::didWake] == 1 && counter[SystemEvent::sessionDidBecomeActive] == 1
            && counter[SystemEvent::timeZoneChanged] == 1;
    }));
    runEventsFor(100);
    EXPECT_EQ(counter[SystemEvent::didWake], 1);
    EXPECT_EQ(counter[SystemEvent::sessionDidBecomeActive], 1);
    EXPECT_EQ(counter[SystemEvent::timeZoneChanged], 1);
    // Nothing in this test touches the clock, so clockChanged must stay at zero.
    EXPECT_EQ(counter[SystemEvent::clockChanged], 0);
    // FakeLogind lives on the stack and goes before the connection, so the connection must drop
    // its pointer first.
    services.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
}
