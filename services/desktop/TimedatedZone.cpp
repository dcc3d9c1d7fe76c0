/*
 * Keeps a cached zone name from timedated over D-Bus. The constructor subscribes to timedated's
 * PropertiesChanged signal and sends an asynchronous Get, and take() stores a name only when the
 * local zone database knows it. currentIdentifier() prefers TZ, then that cached name, then the
 * zone file under root_. localTimeChanged(), wired up by follow(), drops the cache and asks again,
 * and a question counter makes answers to superseded questions be ignored.
 */
#include "services/desktop/TimedatedZone.hpp"

#include "platform/calendar/TimeZone.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <utility>

namespace platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.timedate1");
const QString path = QStringLiteral("/org/freedesktop/timedate1");
const QString interfaceName = QStringLiteral("org.freedesktop.timedate1");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString timezone = QStringLiteral("Timezone");

} // namespace

TimedatedZone::TimedatedZone(QDBusConnection systemBus, std::filesystem::path root, QObject* parent)
    : QObject(parent), bus_(std::move(systemBus)), root_(std::move(root))
{
    // Without a bus no subscription or question is made, so identifier_ stays empty and
    // currentIdentifier() always falls back to TimeZone::current.
    if (!bus_.isConnected()) {
        return;
    }
    bus_.connect(service, path, properties, QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    ask();
}

std::string TimedatedZone::currentIdentifier() const
{
    TimeZone::Sources sources = TimeZone::Sources::ofThisMachine();
    // Only the root is replaced in the machine's sources, so the zone file is read below root_
    // while the other sources stay as found.
    sources.root = root_;
    // TZ is the user's word for this process; the machine's own zone only without it.
    if (!sources.tz && identifier_) {
        return *identifier_;
    }
    return TimeZone::current(sources).identifier();
}

void TimedatedZone::follow(SystemObservers& observers)
{
    // The subscription is kept in following_, so the observation ends when this object is
    // destroyed.
    following_ = observers.observe(SystemEvent::timeZoneChanged, [this] { localTimeChanged(); });
}

void TimedatedZone::localTimeChanged()
{
    identifier_.reset();
    if (bus_.isConnected()) {
        ask();
    }
}

void TimedatedZone::ask()
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("Get"));
    call << interfaceName << timezone;
    // Each question gets a new number. If a change asks again while question 1 is pending,
    // lastQuestion_ becomes 2, and the later answer to 1 fails the comparison and is dropped.
    const std::uint64_t question = ++lastQuestion_;
    // The call times out after 5000 ms. The watcher is parented to this object and released with
    // deleteLater once it has finished, answered or not.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (question == lastQuestion_ && !reply.isError()) {
            take(reply.value().variant());
        }
    });
}

void TimedatedZone::take(const QVariant& value)
{
    // An empty or unknown name (a zone this machine's database lacks) says nothing usable.
    const std::string name = value.toString().toStdString();
    if (!name.empty() && TimeZone::isKnown(name)) {
        identifier_ = name;
    } else {
        identifier_.reset();
    }
}

void TimedatedZone::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                      const QStringList& invalidated)
{
    if (interface != interfaceName) {
        return;
    }
    // A changed value arrives with the signal and is taken directly. An invalidated one carries no
    // value, so it is fetched again.
    if (const auto found = changed.find(timezone); found != changed.end()) {
        take(*found);
    } else if (invalidated.contains(timezone)) {
        ask();
    }
}

} // namespace platform
