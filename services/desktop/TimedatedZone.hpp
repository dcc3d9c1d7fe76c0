#pragma once

#include "services/interfaces/SystemObservers.hpp"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QDBusPendingCallWatcher;

namespace platform {

// The system's time zone as systemd-timedated names it, kept current from its change signal. timedated
// knows the zone the administrator set even where /etc/localtime is a plain copy, so it is asked first.
// It is asked without waiting: until it answers, or where it does not run, there is no name.
//
// The zone file can also change without timedated (dpkg-reconfigure tzdata, or by hand), and then no
// signal comes. So at every zone change that the system observers report, timedated is asked again and
// its earlier name is forgotten: until it answers, the zone file below `root` decides, so the zone in
// use is never older than the file.
class TimedatedZone : public QObject {
    Q_OBJECT

public:
    explicit TimedatedZone(QDBusConnection systemBus = QDBusConnection::systemBus(),
                           std::filesystem::path root = "/", QObject* parent = nullptr);

    // The zone timedated named last, when it is a zone this machine knows and no zone change has been
    // reported since it was asked.
    std::optional<std::string> identifier() const { return identifier_; }

    // The zone of this machine: the TZ variable when it is set, else timedated's zone, else what
    // /etc/localtime says.
    std::string currentIdentifier() const;

    // Follows the zone changes that `observers` report, until this object goes. Call it before anyone
    // else observes those changes, so that their handlers already read the new zone.
    void follow(SystemObservers& observers);

    // The local time zone may have changed: ask timedated again, and let the file decide until it answers.
    void localTimeChanged();

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void ask();
    void take(const QVariant& value);

    QDBusConnection bus_;
    std::filesystem::path root_;
    std::optional<std::string> identifier_;
    // The number of the last question asked; only its answer counts, an earlier one may predate a change.
    std::uint64_t lastQuestion_ = 0;
    std::unique_ptr<Subscription> following_;
};

} // namespace platform
