/*
 * Turns three system-bus events into calls of the handlers it was given: a change of time zone
 * from timedated, and from logind the wake from sleep and this session becoming active. The first
 * two are subscribed at once. The session's object path must first be looked up asynchronously,
 * and its subscription is added when the answer comes. Without a connected bus nothing is
 * subscribed, and an empty handler is skipped.
 */
#include "services/desktop/SystemBusListener.hpp"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <unistd.h>

#include <utility>

namespace platform {

namespace {

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString timedateService = QStringLiteral("org.freedesktop.timedate1");
const QString timedatePath = QStringLiteral("/org/freedesktop/timedate1");
const QString timedateInterface = QStringLiteral("org.freedesktop.timedate1");
const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString logindSession = QStringLiteral("org.freedesktop.login1.Session");

} // namespace

SystemBusListener::SystemBusListener(QDBusConnection bus, QString sessionId, Handlers handlers)
    : bus_(std::move(bus)), handlers_(std::move(handlers))
{
    if (!bus_.isConnected())
        return;
    // The slot strings must match the slots' signatures exactly, or the subscription does not
    // take.
    bus_.connect(timedateService, timedatePath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                 SLOT(timedatePropertiesChanged(QString, QVariantMap, QStringList)));
    bus_.connect(logindService, logindPath, logindManager, QStringLiteral("PrepareForSleep"), this,
                 SLOT(prepareForSleep(bool)));

    // Without a session id, the session is found from this process's id, sent as the uint32 that
    // logind takes; otherwise it is found by the id.
    QDBusMessage lookup = sessionId.isEmpty()
        ? QDBusMessage::createMethodCall(logindService, logindPath, logindManager, QStringLiteral("GetSessionByPID"))
        : QDBusMessage::createMethodCall(logindService, logindPath, logindManager, QStringLiteral("GetSession"));
    if (sessionId.isEmpty())
        lookup << static_cast<quint32>(::getpid());
    else
        lookup << sessionId;
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(lookup), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        sessionFound(finished);
    });
}

SystemBusListener::~SystemBusListener() = default;

void SystemBusListener::sessionFound(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    // On an error there is no session subscription; the other two keep working.
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError())
        return;
    sessionPath_ = reply.value().path();
    bus_.connect(logindService, sessionPath_, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                 SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void SystemBusListener::timedatePropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                  const QStringList& invalidated)
{
    const QString timezone = QStringLiteral("Timezone");
    // A change may be announced only as invalidated, without the new value, so both lists count.
    if (interface == timedateInterface && (changed.contains(timezone) || invalidated.contains(timezone))
        && handlers_.timeZoneChanged)
        handlers_.timeZoneChanged();
}

void SystemBusListener::prepareForSleep(bool starting)
{
    // logind sends PrepareForSleep(true) before sleeping and false after resuming; only the second
    // is a wake.
    if (!starting && handlers_.didWake)
        handlers_.didWake();
}

void SystemBusListener::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                 const QStringList&)
{
    const auto active = changed.find(QStringLiteral("Active"));
    // Only a change to active calls the handler; becoming inactive is ignored.
    if (interface == logindSession && active != changed.end() && active->toBool() && handlers_.sessionDidBecomeActive)
        handlers_.sessionDidBecomeActive();
}

} // namespace platform
