#pragma once

#include <QDBusConnection>
#include <QObject>

namespace WidgetHost {

// One widget host per user: the running host owns a name on the session bus, and a host started later
// asks it to show its gallery instead of stacking a second copy of every widget.
//
// Without a session bus nothing can be coordinated; the host then runs as the only one.
class HostInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvessa.Orvessa.Widgets")
public:
    static constexpr const char* serviceName = "org.orvessa.Orvessa.Widgets";
    static constexpr const char* objectPath = "/org/orvessa/Orvessa/Widgets";

    explicit HostInstance(QDBusConnection connection = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~HostInstance() override;

    enum class Claim {
        first,      // this host is the one that runs
        handedOn,   // another host runs and shows its gallery
        noAnswer,   // another host holds the name but did not answer
    };
    // Takes the name when nobody holds it, else asks its holder to show the gallery. Two hosts never run
    // at once, so a holder that does not answer still keeps this one from running.
    Claim claim();

public slots:
    // Called over the bus by a later host.
    Q_SCRIPTABLE void ShowGallery();

signals:
    void galleryRequested();

private:
    QDBusConnection connection_;
    bool owner_ = false;
};

} // namespace WidgetHost
