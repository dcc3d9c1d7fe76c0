#pragma once

#include "platform/storage/InstanceLock.hpp"

#include <QDBusConnection>
#include <QObject>

#include <filesystem>
#include <optional>

namespace WidgetHost {

// One widget host per user: the running host owns a name on the session bus, and a host started later
// asks it to show its gallery instead of stacking a second copy of every widget.
//
// The bus is not always there (a session without one, a host started before it). So the running host also
// holds a lock for its whole life on a file beside its placements (InstanceLock): a later host that cannot
// ask over the bus still finds it, and ends. Only with neither does a host run without knowing of others.
class HostInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvessa.Orvessa.Widgets")
public:
    static constexpr const char* serviceName = "org.orvessa.Orvessa.Widgets";
    static constexpr const char* objectPath = "/org/orvessa/Orvessa/Widgets";

    // The running host holds the lock on `lockFile`; without one, the bus alone decides.
    explicit HostInstance(QDBusConnection connection = QDBusConnection::sessionBus(),
                          std::filesystem::path lockFile = {}, QObject* parent = nullptr);
    ~HostInstance() override;

    enum class Claim {
        first,      // this host is the one that runs
        handedOn,   // another host runs and shows its gallery
        noAnswer,   // another host holds the name but did not answer
        running,    // another host holds the lock, out of reach over the bus
        alone,      // neither the name nor the lock could be had: this host runs, and nothing keeps a later
                    // one from running beside it
    };
    // Takes the name when nobody holds it, else asks its holder to show the gallery. Two hosts never run
    // at once, so a holder that does not answer still keeps this one from running. The host that runs
    // takes the lock too (after the name, so that two hosts started together meet on the bus first).
    Claim claim();

public slots:
    // Called over the bus by a later host.
    Q_SCRIPTABLE void ShowGallery();

signals:
    void galleryRequested();

private:
    // The claim on the bus alone: `first` where no other host is found there (owner_ tells whether this
    // host took the name, or there was no bus to take it on).
    Claim claimName();
    void releaseName();

    QDBusConnection connection_;
    std::filesystem::path lockFile_;
    std::optional<platform::InstanceLock> lock_;
    bool owner_ = false;
};

} // namespace WidgetHost
