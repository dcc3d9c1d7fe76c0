/*
 * Stands in for the desktop's freedesktop notification server as a Qt D-Bus virtual object. It
 * records each well-formed `Notify` call in `notifications` and answers `GetCapabilities` from
 * `capabilities`. It also gives fixed server information. Tests read both public members to see
 * what was sent or to change what is advertised.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

// The desktop's notification server, as far as this program talks to it.
class NotificationServer final : public QDBusVirtualObject {
public:
    // One recorded `Notify` call; the fields follow the method's eight arguments in order.
    struct Notification {
        QString applicationName;
        quint32 replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        qint32 expireTimeout = 0;
    };

    QString introspect(const QString&) const override
    {
        return QStringLiteral(R"(<interface name="org.freedesktop.Notifications">
  <method name="Notify"><arg type="s"/><arg type="u"/><arg type="s"/><arg type="s"/><arg type="s"/>
    <arg type="as"/><arg type="a{sv}"/><arg type="i"/><arg type="u" direction="out"/></method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/></method>
</interface>
)");
    }

    // Returns false for other interfaces so the connection can route the message elsewhere. Any
    // handled member always gets exactly one reply sent. A `Notify` with another signature gets
    // the same UnknownMethod error as an unknown member.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.Notifications"))
            return false;
        QDBusMessage reply;
        const QVariantList arguments = message.arguments();
        // The signature check guarantees eight arguments of the right types, so the `at(0..7)`
        // reads below cannot go out of range.
        if (message.member() == QLatin1String("Notify") && message.signature() == QLatin1String("susssasa{sv}i")) {
            Notification received;
            received.applicationName = arguments.at(0).toString();
            received.replacesId = arguments.at(1).toUInt();
            received.icon = arguments.at(2).toString();
            received.summary = arguments.at(3).toString();
            received.body = arguments.at(4).toString();
            received.actions = arguments.at(5).toStringList();
            // The `a{sv}` argument arrives as a D-Bus argument, not a map, so it needs
            // `qdbus_cast` to unpack.
            received.hints = qdbus_cast<QVariantMap>(arguments.at(6));
            received.expireTimeout = arguments.at(7).toInt();
            notifications.push_back(received);
            // The returned id is the count after recording, so the first notification gets 1 and
            // ids are never 0.
            reply = message.createReply(QVariant::fromValue(quint32(notifications.size())));
        } else if (message.member() == QLatin1String("GetCapabilities")) {
            reply = message.createReply(QVariant(capabilities));
        } else if (message.member() == QLatin1String("GetServerInformation")) {
            reply = message.createReply(QVariantList{QStringLiteral("test server"), QStringLiteral("Orvessa"),
                                                     QStringLiteral("1"), QStringLiteral("1.2")});
        } else {
            reply = message.createErrorReply(QDBusError::UnknownMethod, message.member());
        }
        connection.send(reply);
        return true;
    }

    std::vector<Notification> notifications;
    // Advertises only "body" unless a test replaces the list.
    QStringList capabilities {QStringLiteral("body")};
};
