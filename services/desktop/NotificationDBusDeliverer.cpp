/*
 * Delivers notifications over D-Bus in two asynchronous steps. deliver() sends GetCapabilities to
 * the notification server, and when that reply arrives on the event loop, notify() builds and
 * sends the Notify call with the body escaped or left as it is. serviceAnswers() asks the bus
 * daemon itself through askBus(), which turns one pending reply into a Task by resuming a
 * continuation from the watcher's finished signal. Every pending-call watcher has calls_ as its
 * parent, so destroying the deliverer destroys the watchers and their connections; each finished
 * handler also deletes its own watcher later.
 */
#include "services/desktop/NotificationDBusDeliverer.hpp"

#include "platform/tasks/Continuation.hpp"
#include "services/desktop/NotificationLog.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtDebug>

namespace platform {

namespace {

// Methods of the bus daemon's own interface, sent by serviceAnswers() through askBus().
constexpr const char* nameHasOwner = "NameHasOwner";
constexpr const char* listActivatableNames = "ListActivatableNames";

} // namespace

// Delegates to the connection constructor, so the session bus and a test bus take the same path.
NotificationDBusDeliverer::NotificationDBusDeliverer() : NotificationDBusDeliverer(QDBusConnection::sessionBus()) {}

NotificationDBusDeliverer::NotificationDBusDeliverer(QDBusConnection connection)
    : connection_(std::move(connection)), calls_(std::make_unique<QObject>())
{
}

NotificationDBusDeliverer::~NotificationDBusDeliverer() = default;

QString NotificationDBusDeliverer::escapedForMarkup(const QString& body)
{
    QString escaped;
    // Reserved at the input's size, so the common case with nothing to escape never reallocates.
    escaped.reserve(body.size());
    // Works character by character, so an existing "&amp;" in the body becomes "&amp;amp;" and
    // shows as typed. For example "A&B <C>" becomes "A&amp;B &lt;C&gt;". Quotes are left as they
    // are.
    for (const QChar c : body) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

void NotificationDBusDeliverer::deliver(const PrayerCore::NotificationRequest& request, bool withSound)
{
    // Without a connected bus nothing is sent, so no GetCapabilities reply will ever reach
    // notify().
    if (!connection_.isConnected()) {
        qCWarning(notificationLog, "Notification \"%s\" not shown: no session bus.", request.identifier.c_str());
        return;
    }
    // Asked at each delivery: the server may have been replaced since the last one.
    const QDBusMessage capabilities = QDBusMessage::createMethodCall(
        QString::fromLatin1(serviceName), QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName),
        QStringLiteral("GetCapabilities"));
    // With calls_ as the parent, a deliverer destroyed before the reply takes the watcher with it,
    // and the handler, which captures this, never runs.
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(capabilities), calls_.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, calls_.get(),
                     [this, request, withSound](QDBusPendingCallWatcher* done) {
                         // deleteLater rather than delete, because the watcher is still emitting
                         // finished while this handler runs.
                         done->deleteLater();
                         // No answer: plain text is the safe reading (a markup server would show the
                         // escapes of an escaped body, a plain one never loses text).
                         const QDBusPendingReply<QStringList> reply = *done;
                         // reply.value() is read only after isError() is checked, so a failed call
                         // never reads a value.
                         const bool markup = !reply.isError()
                             && reply.value().contains(QStringLiteral("body-markup"));
                         notify(request, withSound, markup);
                     });
}

void NotificationDBusDeliverer::notify(const PrayerCore::NotificationRequest& request, bool withSound, bool bodyMarkup)
{
    QVariantMap hints;
    // Exactly one of the two sound hints is set, so the server never gets both a named sound and a
    // request for silence.
    if (withSound)
        hints.insert(QStringLiteral("sound-name"), QString::fromLatin1(defaultSoundName));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(desktopEntry));

    const QString body = QString::fromStdString(request.content.body);
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), QString::fromLatin1(objectPath),
                                                       QString::fromLatin1(interfaceName), QStringLiteral("Notify"));
    // The explicit quint32 and qint32 matter. The marshalled types form the call's signature, and
    // Notify expects uint32 and int32 in those places.
    call << QString::fromLatin1(applicationName)                  // app_name
         << quint32(0)                                            // replaces_id: a new notification
         << QString::fromLatin1(desktopEntry)                     // app_icon: the installed icon's name
         << QString::fromStdString(request.content.title)        // summary (always plain text)
         << (bodyMarkup ? escapedForMarkup(body) : body)          // body
         << QStringList()                                         // actions
         << hints                                                 // hints
         << qint32(-1);                                           // expire_timeout: the server's default

    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), calls_.get());
    // Only the identifier is copied into the handler, because the warning needs nothing else and
    // the request may be gone by then.
    const std::string identifier = request.identifier;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, calls_.get(), [identifier](QDBusPendingCallWatcher* done) {
        // The id in a successful reply is not kept, so a notification is never replaced or closed
        // afterwards.
        if (done->isError())
            qCWarning(notificationLog, "Notification \"%s\" not shown: %s", identifier.c_str(),
                      qPrintable(done->error().message()));
        done->deleteLater();
    });
}

// Method and arguments are taken by value, so they live in the coroutine frame across the
// suspension.
Task<QVariant> NotificationDBusDeliverer::askBus(QString method, QVariantList arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    // start captures call by reference. call lives in the coroutine frame until after the co_await
    // below completes.
    auto start = [this, &call](Continuation<QVariant> answer) {
        auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), calls_.get());
        // answer is copied into the handler. If calls_ is destroyed first, this connection goes
        // with the watcher and the continuation is never resumed here.
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, calls_.get(), [answer](QDBusPendingCallWatcher* done) {
            const QDBusMessage reply = done->reply();
            // A failed call and a reply without arguments both give an invalid QVariant. Callers
            // then read false from toBool() and an empty list from toStringList().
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
    // Answers false without touching the bus.
    if (!connection_.isConnected())
        co_return false;
    // Arguments built before the co_await: g++ 12 fails on an initializer list inside one ("array used as
    // initializer").
    const QString service = QString::fromLatin1(serviceName);
    QVariantList serviceArgument;
    serviceArgument.append(service);
    // NameHasOwner is asked first, so a running server settles the question with one call;
    // ListActivatableNames is asked only otherwise.
    const QVariant owned = co_await askBus(QString::fromLatin1(nameHasOwner), serviceArgument);
    if (owned.toBool())
        co_return true;
    // Not running now, but the bus would start it on the first Notify.
    const QVariant activatable = co_await askBus(QString::fromLatin1(listActivatableNames), QVariantList());
    // An invalid answer reads as an empty list, so a failed second call also gives false and the
    // task itself does not fail.
    co_return activatable.toStringList().contains(service);
}

} // namespace platform
