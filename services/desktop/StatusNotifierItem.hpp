#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPoint>
#include <QString>

#include <memory>

class QDBusArgument;
class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

namespace platform {

// One image of the item's icon as the tray hosts take it: width, height, then width × height pixels of
// ARGB32 in network byte order.
struct StatusNotifierPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using StatusNotifierPixmaps = QList<StatusNotifierPixmap>;

// The item's tooltip: an icon name, its images, a title and a longer description.
struct StatusNotifierToolTip {
    QString iconName;
    StatusNotifierPixmaps pixmaps;
    QString title;
    QString description;
};

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip);

// The application's tray item, published on the session bus as `org.kde.StatusNotifierItem` at
// /StatusNotifierItem, the way the panels of KDE, GNOME (AppIndicator), Xfce and others find tray items.
// Beside the standard properties it carries a short label shown next to the icon by the AppIndicator
// panels (XAyatanaLabel, with XAyatanaLabelGuide as its widest text).
//
// The item registers with the panel's StatusNotifierWatcher whenever one owns its name: at start, and
// again each time a panel (re)starts later. Every call to the watcher is asynchronous with a time limit,
// so a panel that never answers, answers with an error or disappears never holds up the main loop; such a
// panel counts as absent (state() noWatcher), and the application shows its icon another way.
//
// The item has no D-Bus menu (ItemIsMenu false, Menu "/NO_DBUSMENU"): clicks arrive as activateRequested,
// secondaryActivateRequested and contextMenuRequested, with the screen position the panel gave.
//
// Main thread only.
class StatusNotifierItem : public QObject {
    Q_OBJECT

public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    static constexpr const char* watcherPath = "/StatusNotifierWatcher";
    static constexpr const char* watcherInterface = "org.kde.StatusNotifierWatcher";
    static constexpr const char* objectPath = "/StatusNotifierItem";
    static constexpr const char* interfaceName = "org.kde.StatusNotifierItem";
    static constexpr int defaultCallTimeoutMs = 5000;

    enum class State {
        starting,   // start() not called yet, or the first answer about the watcher is still out
        registered, // a watcher took the item: a panel shows it
        noWatcher,  // no watcher, or it failed or did not answer in time, or there is no bus
    };

    // `id` is the item's stable identifier (Id). Calls to the watcher give up after `callTimeoutMs`.
    StatusNotifierItem(QDBusConnection bus, QString id, QObject* parent = nullptr,
                       int callTimeoutMs = defaultCallTimeoutMs);
    ~StatusNotifierItem() override;
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // Publishes the item and starts looking for a watcher. Calling it again does nothing.
    void start();
    State state() const { return state_; }

    // What the item shows. A change is announced on the bus (its New… signal, XAyatanaNewLabel for the
    // label, and one PropertiesChanged) once control returns to the event loop, all changes of that turn
    // together; setting a value it already has announces nothing.
    void setTitle(const QString& title);
    void setIcon(const QString& iconName, const QString& themePath, const StatusNotifierPixmaps& pixmaps);
    void setToolTip(const QString& title, const QString& description);
    void setLabel(const QString& label, const QString& guide);

    const QString& id() const { return id_; }
    const QString& title() const { return title_; }
    const QString& iconName() const { return iconName_; }
    const QString& iconThemePath() const { return iconThemePath_; }
    const StatusNotifierPixmaps& iconPixmaps() const { return iconPixmaps_; }
    const StatusNotifierToolTip& toolTip() const { return toolTip_; }
    const QString& label() const { return label_; }
    const QString& labelGuide() const { return labelGuide_; }

signals:
    void stateChanged(platform::StatusNotifierItem::State state);
    // Clicks on the item; the position is in screen coordinates and may be (0, 0) where the panel does
    // not know it.
    void activateRequested(QPoint position);
    void secondaryActivateRequested(QPoint position);
    void contextMenuRequested(QPoint position);

private:
    friend class StatusNotifierItemAdaptor;

    void setState(State state);
    void askForWatcher();
    void registerWithWatcher();
    void watcherOwnerChanged(const QString& newOwner);
    enum Change : unsigned { titleChange = 1, iconChange = 2, toolTipChange = 4, labelChange = 8 };
    void changed(unsigned what);
    void announceChanges();
    QDBusPendingCallWatcher* send(const QString& service, const QString& path, const QString& interface,
                                  const QString& method, const QVariantList& arguments);

    QDBusConnection bus_;
    QString id_;
    int callTimeoutMs_;
    State state_ = State::starting;
    bool started_ = false;
    bool published_ = false;
    unsigned pending_ = 0; // changes not yet announced on the bus
    // Counts the changes of watcher; an answer that arrives after a newer change is stale.
    quint64 generation_ = 0;
    QString title_;
    QString iconName_;
    QString iconThemePath_;
    StatusNotifierPixmaps iconPixmaps_;
    StatusNotifierToolTip toolTip_;
    QString label_;
    QString labelGuide_;
    QObject* adaptor_ = nullptr;
    QDBusServiceWatcher* serviceWatcher_ = nullptr;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::StatusNotifierPixmap)
Q_DECLARE_METATYPE(platform::StatusNotifierToolTip)
