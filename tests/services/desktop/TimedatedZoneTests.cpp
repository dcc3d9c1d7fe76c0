#include "services/desktop/TimedatedZone.hpp"

#include "platform/calendar/TimeZone.hpp"
#include "services/desktop/DesktopSystemObservers.hpp"

#include "PrivateBus.hpp"
#include "QtTestSupport.hpp"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <vector>

using platform::DesktopSystemObservers;
using platform::SystemEvent;
using platform::TimedatedZone;

namespace fs = std::filesystem;

namespace {

// Stands in for timedated: answers Properties.Get of Timezone with `zone` (or, when that is empty and a
// `root` is set, with the zone its etc/localtime names, as timedated reads it), or fails when `fails`.
// While `holding`, questions wait in `held` until answer() is called.
class FakeTimedated final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("Get"))
            return false;
        ++asked;
        if (holding)
            held.push_back(message);
        else
            answer(message, connection);
        return true;
    }
    // Answers the held question `index` as things stand now.
    void answer(std::size_t index, const QDBusConnection& connection) { answer(held.at(index), connection); }

    QString zone;
    fs::path root;
    bool fails = false;
    bool holding = false;
    std::vector<QDBusMessage> held;
    int asked = 0;

private:
    void answer(const QDBusMessage& message, const QDBusConnection& connection) const
    {
        if (fails) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), "no"));
            return;
        }
        QString name = zone;
        if (name.isEmpty() && !root.empty())
            name = QString::fromStdString(platform::TimeZone::current({root, std::nullopt}).identifier());
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(name))));
    }
};

QDBusMessage timezoneChanged(const QVariantMap& changed, const QStringList& invalidated = {})
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/timedate1"),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.freedesktop.timedate1") << changed << invalidated;
    return signal;
}

// The TZ variable overrides every other source; these tests look at timedated's part with it unset.
class WithoutTZ {
public:
    WithoutTZ()
    {
        if (const char* tz = std::getenv("TZ"))
            saved_ = tz;
        ::unsetenv("TZ");
    }
    ~WithoutTZ()
    {
        if (saved_)
            ::setenv("TZ", saved_->c_str(), 1);
    }

private:
    std::optional<std::string> saved_;
};

// A private system bus on which a fake timedated owns its name and object.
struct TimedatedOnBus {
    PrivateBus bus;
    FakeTimedated timedated;
    QDBusConnection services{QStringLiteral("unconnected")};

    // False when the bus or the fake could not be set up (no dbus-daemon on this machine).
    bool start()
    {
        if (!bus.available())
            return false;
        services = bus.connect(QStringLiteral("timedated"));
        return services.registerService(QStringLiteral("org.freedesktop.timedate1"))
            && services.registerVirtualObject(QStringLiteral("/org/freedesktop/timedate1"), &timedated);
    }
    ~TimedatedOnBus() { services.unregisterObject(QStringLiteral("/org/freedesktop/timedate1")); }
};

// A folder standing in for the machine's root: etc/localtime, a link into a small zone database of its own.
class ZoneRoot {
public:
    ZoneRoot()
    {
        for (const char* name : {"Asia/Tokyo", "Asia/Jakarta", "Europe/Paris"}) {
            fs::create_directories((zoneinfo() / name).parent_path());
            fs::copy_file(fs::path("/usr/share/zoneinfo") / name, zoneinfo() / name);
        }
        fs::create_directories(path() / "etc");
        fs::create_symlink(zoneinfo() / "Asia/Tokyo", localtime());
    }
    fs::path path() const { return folder_.path().toStdString(); }
    fs::path localtime() const { return path() / "etc/localtime"; }
    // Points etc/localtime at another zone as dpkg-reconfigure does, without telling timedated: a new
    // link renamed over the old one.
    void changeTo(const char* name) const
    {
        const fs::path temporary = path() / "etc/localtime.new";
        fs::create_symlink(zoneinfo() / name, temporary);
        fs::rename(temporary, localtime());
    }

private:
    fs::path zoneinfo() const { return path() / "usr/share/zoneinfo"; }
    QTemporaryDir folder_;
};

} // namespace

TEST(TimedatedZone, AZoneFileChangedWithoutTimedatedIsSeenByTheNextHandler)
{
    TimedatedOnBus system;
    if (!system.start())
        GTEST_SKIP() << "no private bus with a fake timedated (is dbus-daemon installed?)";
    ZoneRoot root;
    system.timedated.root = root.path();
    WithoutTZ withoutTZ;

    // As the application wires them: the zone follows the observers first, then the store reads it.
    DesktopSystemObservers observers(DesktopSystemObservers::Sources{
        root.localtime(), system.bus.connect(QStringLiteral("observers")), QStringLiteral("c1"), false});
    TimedatedZone zone(system.bus.connect(QStringLiteral("application")), root.path());
    zone.follow(observers);
    std::vector<std::string> stamped;
    const auto store = observers.observe(SystemEvent::timeZoneChanged,
                                         [&] { stamped.push_back(zone.currentIdentifier()); });
    ASSERT_TRUE(waitUntil([&] { return zone.identifier() == std::optional<std::string>("Asia/Tokyo"); }));

    // timedated sends no signal; only the file watcher notices.
    root.changeTo("Asia/Jakarta");
    ASSERT_TRUE(waitUntil([&] { return !stamped.empty(); }));
    EXPECT_EQ(stamped, std::vector<std::string> {"Asia/Jakarta"});
    // timedated was asked again, and its answer agrees with the file.
    ASSERT_TRUE(waitUntil([&] { return zone.identifier() == std::optional<std::string>("Asia/Jakarta"); }));
    EXPECT_EQ(system.timedated.asked, 2);
    EXPECT_EQ(zone.currentIdentifier(), "Asia/Jakarta");
}

TEST(TimedatedZone, AfterAChangeTheFileDecidesUntilTheLastQuestionIsAnswered)
{
    TimedatedOnBus system;
    if (!system.start())
        GTEST_SKIP() << "no private bus with a fake timedated (is dbus-daemon installed?)";
    ZoneRoot root;
    FakeTimedated& timedated = system.timedated;
    timedated.root = root.path();
    WithoutTZ withoutTZ;
    TimedatedZone zone(system.bus.connect(QStringLiteral("application")), root.path());
    ASSERT_TRUE(waitUntil([&] { return zone.identifier().has_value(); }));

    // Two changes in a row, each asking timedated; the answers are late.
    timedated.holding = true;
    root.changeTo("Asia/Jakarta");
    zone.localTimeChanged();
    EXPECT_FALSE(zone.identifier()) << "the name from before the change is forgotten";
    EXPECT_EQ(zone.currentIdentifier(), "Asia/Jakarta");
    ASSERT_TRUE(waitUntil([&] { return timedated.held.size() == 1; }));
    root.changeTo("Europe/Paris");
    zone.localTimeChanged();
    ASSERT_TRUE(waitUntil([&] { return timedated.held.size() == 2; }));

    // The first question's answer predates the second change and is not taken.
    timedated.zone = QStringLiteral("Asia/Jakarta");
    timedated.answer(0, system.services);
    runEventsFor(50);
    EXPECT_FALSE(zone.identifier());
    EXPECT_EQ(zone.currentIdentifier(), "Europe/Paris");
    timedated.zone = QStringLiteral("Europe/Paris");
    timedated.answer(1, system.services);
    ASSERT_TRUE(waitUntil([&] { return zone.identifier() == std::optional<std::string>("Europe/Paris"); }));

    // A failed answer after a change leaves the file to decide.
    timedated.holding = false;
    timedated.fails = true;
    root.changeTo("Asia/Tokyo");
    zone.localTimeChanged();
    ASSERT_TRUE(waitUntil([&] { return timedated.asked == 4; }));
    runEventsFor(50);
    EXPECT_FALSE(zone.identifier());
    EXPECT_EQ(zone.currentIdentifier(), "Asia/Tokyo");
}

TEST(TimedatedZone, NamesTheZoneTimedatedAnswersAndFollowsItsChanges)
{
    TimedatedOnBus system;
    if (!system.start())
        GTEST_SKIP() << "no private bus with a fake timedated (is dbus-daemon installed?)";
    FakeTimedated& timedated = system.timedated;
    QDBusConnection& services = system.services;
    PrivateBus& bus = system.bus;
    timedated.zone = QStringLiteral("Asia/Tokyo");

    WithoutTZ withoutTZ;
    TimedatedZone zone(bus.connect(QStringLiteral("application")));
    ASSERT_TRUE(waitUntil([&] { return zone.identifier().has_value(); }));
    EXPECT_EQ(*zone.identifier(), "Asia/Tokyo");
    EXPECT_EQ(zone.currentIdentifier(), "Asia/Tokyo");

    // A change that carries the new name, then one that only says the name changed.
    services.send(timezoneChanged({{"Timezone", QStringLiteral("Asia/Jakarta")}}));
    ASSERT_TRUE(waitUntil([&] { return zone.identifier() == std::optional<std::string>("Asia/Jakarta"); }));
    timedated.zone = QStringLiteral("Europe/Paris");
    services.send(timezoneChanged({}, {QStringLiteral("Timezone")}));
    ASSERT_TRUE(waitUntil([&] { return zone.identifier() == std::optional<std::string>("Europe/Paris"); }));

    // A name this machine does not know says nothing; the zone falls back to what the system files say.
    services.send(timezoneChanged({{"Timezone", QStringLiteral("Mars/Olympus_Mons")}}));
    ASSERT_TRUE(waitUntil([&] { return !zone.identifier(); }));
    EXPECT_EQ(zone.currentIdentifier(), platform::TimeZone::current().identifier());
}

TEST(TimedatedZone, WithoutTimedatedOrWithAnErrorTheSystemFilesDecide)
{
    WithoutTZ withoutTZ;
    TimedatedZone noBus{QDBusConnection(QStringLiteral("none"))};
    EXPECT_FALSE(noBus.identifier());
    EXPECT_EQ(noBus.currentIdentifier(), platform::TimeZone::current().identifier());

    TimedatedOnBus system;
    if (!system.start())
        GTEST_SKIP() << "no private bus with a fake timedated (is dbus-daemon installed?)";
    FakeTimedated& timedated = system.timedated;
    PrivateBus& bus = system.bus;
    timedated.fails = true;
    TimedatedZone zone(bus.connect(QStringLiteral("application")));
    ASSERT_TRUE(waitUntil([&] { return timedated.asked == 1; }));
    runEventsFor(50);
    EXPECT_FALSE(zone.identifier());
}

TEST(TimedatedZone, TheTZVariableComesFirst)
{
    TimedatedOnBus system;
    if (!system.start())
        GTEST_SKIP() << "no private bus with a fake timedated (is dbus-daemon installed?)";
    FakeTimedated& timedated = system.timedated;
    PrivateBus& bus = system.bus;
    timedated.zone = QStringLiteral("Asia/Tokyo");
    TimedatedZone zone(bus.connect(QStringLiteral("application")));
    ASSERT_TRUE(waitUntil([&] { return zone.identifier().has_value(); }));
    WithoutTZ restored;
    ::setenv("TZ", "Asia/Makassar", 1);
    EXPECT_EQ(zone.currentIdentifier(), "Asia/Makassar");
}
