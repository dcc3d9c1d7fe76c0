#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <string>

class QDBusPendingCallWatcher;

namespace platform {

// The system's time zone as systemd-timedated names it, kept current from its change signal. timedated
// knows the zone the administrator set even where /etc/localtime is a plain copy, so it is asked first.
// It is asked without waiting: until it answers, or where it does not run, there is no name.
class TimedatedZone : public QObject {
    Q_OBJECT

public:
    explicit TimedatedZone(QDBusConnection systemBus = QDBusConnection::systemBus(), QObject* parent = nullptr);

    // The zone timedated named last, when it is a zone this machine knows.
    std::optional<std::string> identifier() const { return identifier_; }

    // The zone of this machine: the TZ variable when it is set, else timedated's zone, else what
    // /etc/localtime says.
    std::string currentIdentifier() const;

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void ask();
    void take(const QVariant& value);

    QDBusConnection bus_;
    std::optional<std::string> identifier_;
};

} // namespace platform
