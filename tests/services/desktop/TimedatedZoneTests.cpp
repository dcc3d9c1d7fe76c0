#include "services/desktop/TimedatedZone.hpp"

#include "platform/calendar/TimeZone.hpp"

#include "PrivateBus.hpp"
#include "QtTestSupport.hpp"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <cstdlib>

using platform::TimedatedZone;

namespace {

// Stands in for timedated: answers Properties.Get of Timezone with `zone`, or fails when `fails`.
class FakeTimedated final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("Get"))
            return false;
        ++asked;
        if (fails)
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), "no"));
        else
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(zone))));
        return true;
    }
    QString zone;
    bool fails = false;
    int asked = 0;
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

} // namespace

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
