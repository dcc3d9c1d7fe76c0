// The widget host as a desktop program: entries that wait on the wall clock, the autostart entry that
// follows the placed widgets, and one running host per user.

#include "widgets/host/HostInstance.hpp"
#include "widgets/host/WidgetHost.hpp"

#include "services/desktop/XdgAutostartLoginItem.hpp"
#include "tests/platform/storage/LockHolder.hpp"
#include "tests/services/desktop/PrivateBus.hpp"
#include "tests/widgets/WidgetTestSupport.hpp"
#include "tests/widgets/host/HostTestSupport.hpp"
#include "widgets/Selvane/OrvessaWidgetBundle.hpp"
#include "widgets/Selvane/PrayerProvider.hpp"

#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace PrayerCore;
using namespace widget_test;
using WidgetHost::Host;
using WidgetHost::HostInstance;
using WidgetKit::WidgetFamily;

namespace {

namespace fs = std::filesystem;

// An alarm the test fires by hand, as the kernel would at the deadline, at a resume or a clock change.
class FakeAlarm final : public platform::WallClockAlarm {
public:
    void setHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
    void arm(Heliq::Date deadline) override { deadline_ = deadline; }
    void disarm() override { deadline_.reset(); }

    std::optional<Heliq::Date> deadline() const { return deadline_; }
    void fire() { handler_(); }

private:
    std::function<void()> handler_;
    std::optional<Heliq::Date> deadline_;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps processing events until the condition holds or a minute passes: what it waits for may be the host
// program itself, started (and ended, with the leak checker's scan of its memory) under the sanitizers on a
// loaded machine, where twenty seconds were seen to be too few.
template <typename Condition>
bool eventually(Condition condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 60000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

class HostDesktopTest : public testing::Test {
protected:
    void SetUp() override
    {
        application();
        ASSERT_TRUE(folders_.isValid());
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            const fs::path path = root() / variable;
            fs::create_directories(path);
            ::setenv(variable, path.c_str(), 1);
        }
    }

    fs::path root() const { return folders_.path().toStdString(); }

    WidgetHost::PlacementStore placements() const
    {
        return WidgetHost::PlacementStore(platform::UserDefaults(root() / "host.plist"));
    }

    QTemporaryDir folders_;
};

TEST_F(HostDesktopTest, EntriesSwitchOnTheWallClockAlsoAfterASuspendOrAClockChange)
{
    const Heliq::Date start = core_test::local(jakarta(), 2025, 3, 10, 6, 30);
    auto clock = std::make_shared<FakeClock>(start);
    const WidgetContext stored = record();
    const Selvane::OrvessaWidgetBundle bundle(Selvane::WidgetDataSource {
        [clock] { return clock->now(); }, [stored] { return std::optional<WidgetContext>(stored); }});
    std::vector<FakeAlarm*> alarms;
    Host host(bundle, clock, placements(), [](const QString&) {}, [&alarms]() -> std::unique_ptr<platform::WallClockAlarm> {
        auto alarm = std::make_unique<FakeAlarm>();
        alarms.push_back(alarm.get());
        return alarm;
    });
    WidgetHost::WidgetWindow* window = host.addWidget("Orvessa.Schedule", WidgetFamily::systemSmall, {0, 0});
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(alarms.size(), 1u);
    FakeAlarm& alarm = *alarms.front();

    const auto timeline = Selvane::widgetTimeline(start, stored);
    ASSERT_GE(timeline.entries.size(), 2u);
    ASSERT_LT(timeline.entries[1].date + 60, timeline.policy.date);
    EXPECT_EQ(window->shownEntryDate(), start);
    EXPECT_EQ(alarm.deadline(), timeline.entries[1].date);

    // The machine slept past the next entry: at the resume the alarm goes off and that entry shows.
    clock->current = timeline.entries[1].date + 60;
    alarm.fire();
    EXPECT_EQ(window->shownEntryDate(), timeline.entries[1].date);
    EXPECT_EQ(alarm.deadline(), window->nextChange());

    // The clock was set back: the alarm goes off early and the earlier entry shows again.
    clock->current = start + 1;
    alarm.fire();
    EXPECT_EQ(window->shownEntryDate(), start);
    EXPECT_EQ(alarm.deadline(), timeline.entries[1].date);

    // A whole day asleep, past the reload instant: the provider is asked again and its new timeline shows
    // from the time of the resume.
    clock->current = start + 86400;
    alarm.fire();
    EXPECT_EQ(window->shownEntryDate(), start + 86400);
    ASSERT_TRUE(alarm.deadline());
    EXPECT_GT(*alarm.deadline(), start + 86400);
}

TEST_F(HostDesktopTest, TheAutostartEntryFollowsTheFirstPlacementAndTheLastRemoval)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const Selvane::OrvessaWidgetBundle bundle(source(now, record()));
    const fs::path program = "/opt/Orvessa/orvessa-widget-host";
    const fs::path entry = root() / "XDG_CONFIG_HOME" / "autostart" / "org.orvessa.Orvessa.Widgets.desktop";
    auto autostart =
        std::make_shared<platform::XdgAutostartLoginItem>(program, "org.orvessa.Orvessa.Widgets.desktop", "Orvessa Widgets");

    Host host(bundle, std::make_shared<FakeClock>(now), placements(), [](const QString&) {}, {}, autostart);
    EXPECT_FALSE(fs::exists(entry));

    WidgetHost::WidgetWindow* first = host.addWidget("Orvessa.Schedule", WidgetFamily::systemSmall, {0, 0});
    ASSERT_TRUE(fs::exists(entry));
    EXPECT_EQ(autostart->status(), platform::LoginItemStatus::enabled);
    EXPECT_NE(readFile(entry).find("Name=Orvessa Widgets\n"), std::string::npos);
    // The folder holds the entry and nothing left over from writing it.
    EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()), 1);

    // Switched off by the user in the desktop's settings: more widgets and moves leave it off.
    { std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Orvessa Widgets\nHidden=true\n"; }
    WidgetHost::WidgetWindow* second = host.addWidget("Orvessa.Flight", WidgetFamily::systemMedium, {0, 200});
    second->move(10, 300);
    EXPECT_NE(readFile(entry).find("Hidden=true"), std::string::npos);

    host.removeWidget(first);
    EXPECT_TRUE(fs::exists(entry));
    host.removeWidget(second);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(host.autostartError().isEmpty());

    // Restoring placed widgets writes nothing; only a new first placement does.
    Host restored(bundle, std::make_shared<FakeClock>(now), placements(), [](const QString&) {}, {}, autostart);
    EXPECT_EQ(restored.restore(), 0u);
    EXPECT_FALSE(fs::exists(entry));
}

TEST_F(HostDesktopTest, AnAutostartFolderThatCannotBeWrittenLeavesTheWidgetPlaced)
{
    const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 12);
    const Selvane::OrvessaWidgetBundle bundle(source(now, record()));
    // A file where the folder should be.
    { std::ofstream(root() / "XDG_CONFIG_HOME" / "autostart") << "not a folder"; }
    auto autostart = std::make_shared<platform::XdgAutostartLoginItem>(fs::path("/opt/Orvessa/orvessa-widget-host"),
                                                                       "org.orvessa.Orvessa.Widgets.desktop",
                                                                       "Orvessa Widgets");
    Host host(bundle, std::make_shared<FakeClock>(now), placements(), [](const QString&) {}, {}, autostart);
    ASSERT_NE(host.addWidget("Orvessa.Schedule", WidgetFamily::systemSmall, {0, 0}), nullptr);
    EXPECT_FALSE(host.autostartError().isEmpty());
    EXPECT_EQ(host.windows().size(), 1u);
    EXPECT_EQ(placements().load().size(), 1u);
}

TEST_F(HostDesktopTest, OneHostPerUserAndALaterOneShowsTheRunningOnesGallery)
{
    PrivateBus bus;
    if (!bus.available()) {
        GTEST_SKIP() << "no dbus-daemon on this machine";
    }
    HostInstance running(bus.connect(QStringLiteral("running")));
    int galleries = 0;
    QObject::connect(&running, &HostInstance::galleryRequested, [&galleries] { ++galleries; });
    ASSERT_EQ(running.claim(), HostInstance::Claim::first);

    HostInstance later(bus.connect(QStringLiteral("later")));
    EXPECT_EQ(later.claim(), HostInstance::Claim::handedOn);
    EXPECT_EQ(galleries, 1);

    // The real program, started a second time, ends at once and the running host shows its gallery.
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(ORVESSA_BINARY_DIR "/Orvessa/orvessa-widget-host"), {});
    ASSERT_TRUE(eventually([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(galleries, 2);
}

TEST_F(HostDesktopTest, ANameHolderThatDoesNotAnswerStillKeepsASecondHostFromRunning)
{
    PrivateBus bus;
    if (!bus.available()) {
        GTEST_SKIP() << "no dbus-daemon on this machine";
    }
    // Holds the name but offers no object to call.
    QDBusConnection silent = bus.connect(QStringLiteral("silent"));
    ASSERT_TRUE(silent.registerService(QString::fromLatin1(HostInstance::serviceName)));
    HostInstance later(bus.connect(QStringLiteral("later")));
    EXPECT_EQ(later.claim(), HostInstance::Claim::noAnswer);

    // Without a bus and without a lock there is nobody to ask: the host runs, on its own.
    HostInstance alone(QDBusConnection(QStringLiteral("no bus")));
    EXPECT_EQ(alone.claim(), HostInstance::Claim::alone);
}

// Without the bus, the running host's lock beside the placements keeps a second host from running; a host
// that took the name on the bus ends too when a host without the bus holds the lock, and lets the name go.
TEST_F(HostDesktopTest, WithoutTheBusTheLockKeepsASecondHostFromRunning)
{
    const fs::path lockFile = root() / "XDG_CONFIG_HOME" / "orvessa" / "orvessa-widget-host.lock";
    HostInstance running(QDBusConnection(QStringLiteral("no bus")), lockFile);
    ASSERT_EQ(running.claim(), HostInstance::Claim::first);
    HostInstance later(QDBusConnection(QStringLiteral("no bus")), lockFile);
    EXPECT_EQ(later.claim(), HostInstance::Claim::running);

    PrivateBus bus;
    if (bus.available()) {
        QDBusConnection connection = bus.connect(QStringLiteral("on the bus"));
        HostInstance onTheBus(connection, lockFile);
        EXPECT_EQ(onTheBus.claim(), HostInstance::Claim::running);
        EXPECT_FALSE(connection.interface()->isServiceRegistered(QString::fromLatin1(HostInstance::serviceName)));
    }

    // The real program, started twice with no session bus: the second says that a host runs and ends.
    const QString program = QStringLiteral(ORVESSA_BINARY_DIR "/Orvessa/orvessa-widget-host");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const fs::path home = root() / "home";
    fs::create_directories(home);
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.string()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((home / "config").string()));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString((home / "cache").string()));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QString::fromStdString("unix:path=" + (home / "no-bus").string()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(20000));
    const fs::path hostLock = home / "config" / "orvessa" / "orvessa-widget-host.lock";
    ASSERT_TRUE(eventually([&] {
        return storage_test::holdsLock(pid_t(first.processId()), hostLock) || first.state() != QProcess::Running;
    }));
    ASSERT_TRUE(storage_test::holdsLock(pid_t(first.processId()), hostLock)) << first.readAllStandardError().toStdString();

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(program, {});
    ASSERT_TRUE(eventually([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("another widget host is already running.\n"));

    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    EXPECT_TRUE(eventually([&] { return first.state() == QProcess::NotRunning; }));
    EXPECT_FALSE(first.readAllStandardError().contains("could not check"));
}

} // namespace
