#pragma once

// A D-Bus daemon of the test's own (the machine may have no bus at all), and connections to it.

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <optional>

class PrivateBus {
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        process_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        if (!process_.waitForStarted(20000))
            return;
        QByteArray line;
        while (!line.contains('\n') && process_.waitForReadyRead(20000))
            line += process_.readAllStandardOutput();
        address_ = QString::fromUtf8(line.trimmed());
    }

    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    ~PrivateBus()
    {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }

    // Whether dbus-daemon exists and printed its address.
    bool available() const { return !address_.isEmpty(); }
    // The address for other processes (DBUS_SESSION_BUS_ADDRESS).
    const QString& address() const { return address_; }

    // A new connection of its own to this bus.
    QDBusConnection connect(const QString& name)
    {
        names_.push_back(name);
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess process_;
    QString address_;
    QStringList names_;
};

// A connection's match rules (its subscriptions to signals) go to the daemon without an answer; a call on the
// same connection returns only once the daemon has taken them, so a signal sent after this cannot overtake them.
inline void waitForMatchRules(const QDBusConnection& connection)
{
    connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
}

// A panel's StatusNotifierWatcher that takes every item (no moc needed: it reads the messages itself).
// Serve it at /StatusNotifierWatcher under the name org.kde.StatusNotifierWatcher.
class AcceptingWatcher final : public QDBusVirtualObject {
public:
    // The bus names the items registered with, in order.
    QStringList registered;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("RegisterStatusNotifierItem")) {
            return false;
        }
        registered << message.arguments().value(0).toString();
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return QString(); }
};
