#include "services/desktop/NotificationDBusDeliverer.hpp"

#include "platform/tasks/Continuation.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtDebug>

namespace platform {

namespace {

constexpr const char* nameHasOwner = "NameHasOwner";
constexpr const char* listActivatableNames = "ListActivatableNames";

} // namespace

NotificationDBusDeliverer::NotificationDBusDeliverer() : NotificationDBusDeliverer(QDBusConnection::sessionBus()) {}

NotificationDBusDeliverer::NotificationDBusDeliverer(QDBusConnection connection)
    : connection_(std::move(connection)), calls_(std::make_unique<QObject>())
{
}

NotificationDBusDeliverer::~NotificationDBusDeliverer() = default;

void NotificationDBusDeliverer::deliver(const PrayerCore::NotificationRequest& request, bool withSound)
{
    if (!connection_.isConnected()) {
        qWarning("Notification \"%s\" not shown: no session bus.", request.identifier.c_str());
        return;
    }
    QVariantMap hints;
    if (withSound)
        hints.insert(QStringLiteral("sound-name"), QString::fromLatin1(defaultSoundName));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);

    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                                                       QString::fromLatin1(interfaceName), QStringLiteral("Notify"));
    call << QString::fromLatin1(applicationName)            // app_name
         << quint32(0)                                      // replaces_id: a new notification
         << QString()                                       // app_icon
         << QString::fromStdString(request.content.title)  // summary
         << QString::fromStdString(request.content.body)   // body
         << QStringList()                                   // actions
         << hints                                           // hints
         << qint32(-1);                                     // expire_timeout: the server's default

    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), calls_.get());
    const std::string identifier = request.identifier;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, calls_.get(), [identifier](QDBusPendingCallWatcher* done) {
        if (done->isError())
            qWarning("Notification \"%s\" not shown: %s", identifier.c_str(), qPrintable(done->error().message()));
        done->deleteLater();
    });
}

Task<QVariant> NotificationDBusDeliverer::askBus(QString method, QVariantList arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    auto start = [this, &call](Continuation<QVariant> answer) {
        auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), calls_.get());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, calls_.get(), [answer](QDBusPendingCallWatcher* done) {
            const QDBusMessage reply = done->reply();
            if (done->isError() || reply.arguments().isEmpty())
                answer.resume(QVariant());
            else
                answer.resume(reply.arguments().constFirst());
            done->deleteLater();
        });
    };
    co_return co_await withContinuation<QVariant>(start);
}

Task<bool> NotificationDBusDeliverer::serviceAnswers()
{
    if (!connection_.isConnected())
        co_return false;
    // Arguments built before the co_await: g++ 12 fails on an initializer list inside one ("array used as
    // initializer").
    const QString service = QString::fromLatin1(serviceName);
    QVariantList serviceArgument;
    serviceArgument.append(service);
    const QVariant owned = co_await askBus(QString::fromLatin1(nameHasOwner), serviceArgument);
    if (owned.toBool())
        co_return true;
    // Not running now, but the bus would start it on the first Notify.
    const QVariant activatable = co_await askBus(QString::fromLatin1(listActivatableNames), QVariantList());
    co_return activatable.toStringList().contains(service);
}

} // namespace platform
