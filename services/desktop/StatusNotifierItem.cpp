/*
 * Publishes the tray item on the session bus and keeps a panel's watcher told of it. The adaptor
 * answers property reads from the item's fields at the moment of each call. start() exports the
 * object, follows the owner of the watcher's name, asks whether it has one and then registers.
 * Each asynchronous call carries a generation number, so an answer overtaken by a newer call is
 * dropped. The setters store a value and set a change bit, and the bits gathered in one turn of
 * the loop go out from a single queued announceChanges.
 */
#include "services/desktop/StatusNotifierItem.hpp"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace platform {

// Marshals the pixmap as the structure (iiay), in the order the hosts expect; the reading operator
// below must keep the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

// The tooltip goes out as (sa(iiay)ss): icon name, its pixmaps, title and description, in that
// order.
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

// The item's face on the bus: the properties, methods and signals the tray hosts read. Qt builds the
// introspection data from these declarations, so every property is listed there.
class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QList<platform::StatusNotifierPixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(platform::StatusNotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)

public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item) : QDBusAbstractAdaptor(item), item_(item)
    {
        // With relaying off, no Qt signal of the item reaches the bus by a matching name.
        setAutoRelaySignals(false);
    }
    // The signals below are listed for introspection; the item sends them itself, all of one change at once.

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    // Each getter reads the item's field when a host asks, so a host always gets the current value
    // and the adaptor holds no copy.
    QString id() const { return item_->id_; }
    QString title() const { return item_->title_; }
    QString status() const { return QStringLiteral("Active"); }
    QString iconName() const { return item_->iconName_; }
    QString iconThemePath() const { return item_->iconThemePath_; }
    QList<StatusNotifierPixmap> iconPixmap() const { return item_->iconPixmaps_; }
    StatusNotifierToolTip toolTip() const { return item_->toolTip_; }
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }
    QString label() const { return item_->label_; }
    QString labelGuide() const { return item_->labelGuide_; }

public Q_SLOTS:
    // The panel's coordinates are passed on unchanged as a QPoint.
    void Activate(int x, int y) { emit item_->activateRequested(QPoint(x, y)); }
    void SecondaryActivate(int x, int y) { emit item_->secondaryActivateRequested(QPoint(x, y)); }
    void ContextMenu(int x, int y) { emit item_->contextMenuRequested(QPoint(x, y)); }
    // Scrolling is accepted and ignored, so a host that sends it gets a plain reply.
    void Scroll(int, const QString&) {}

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    StatusNotifierItem* item_;
};

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, QString id, QObject* parent, int callTimeoutMs)
    : QObject(parent), bus_(std::move(bus)), id_(std::move(id)), callTimeoutMs_(callTimeoutMs)
{
    // The types must be registered with QtDBus before the adaptor's properties of these types can
    // be marshalled. The adaptor is a child of the item and must exist before start() exports it.
    qDBusRegisterMetaType<StatusNotifierPixmap>();
    qDBusRegisterMetaType<QList<StatusNotifierPixmap>>();
    qDBusRegisterMetaType<StatusNotifierToolTip>();
    adaptor_ = new StatusNotifierItemAdaptor(this);
}

StatusNotifierItem::~StatusNotifierItem()
{
    // Only an object that registerObject accepted is removed again.
    if (published_) {
        bus_.unregisterObject(QString::fromLatin1(objectPath));
    }
}

void StatusNotifierItem::start()
{
    if (started_) {
        return;
    }
    started_ = true;
    // A missing bus or a path already taken ends here as noWatcher with published_ false, so the
    // setters later announce nothing. started_ stays true, so a second start() does not try again.
    if (!bus_.isConnected()
        || !bus_.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportAdaptors)) {
        setState(State::noWatcher);
        return;
    }
    published_ = true;
    // Reports each change of the watcher name's owner, with an empty new owner when it is gone. It
    // is set up before the question below, so a panel that appears in the meantime is still
    // caught.
    serviceWatcher_ = new QDBusServiceWatcher(QString::fromLatin1(watcherService), bus_,
                                              QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(serviceWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { watcherOwnerChanged(newOwner); });
    askForWatcher();
}

QDBusPendingCallWatcher* StatusNotifierItem::send(const QString& service, const QString& path,
                                                  const QString& interface, const QString& method,
                                                  const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // The call gives up after callTimeoutMs_ with an error reply. The watcher object is a child of
    // the item, and each handler frees it with deleteLater.
    return new QDBusPendingCallWatcher(bus_.asyncCall(message, callTimeoutMs_), this);
}

void StatusNotifierItem::askForWatcher()
{
    // Example: the question runs as generation 1; a panel appears and registerWithWatcher takes 2.
    // When the answer to 1 arrives it is dropped, so it cannot set noWatcher over the
    // registration's result.
    const quint64 generation = ++generation_;
    auto* call = send(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"),
                      {QString::fromLatin1(watcherService)});
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        if (generation != generation_) {
            return;
        }
        const QDBusPendingReply<bool> reply = *finished;
        // An error or a timeout counts the same as no owner.
        if (!reply.isError() && reply.value()) {
            registerWithWatcher();
        } else {
            setState(State::noWatcher);
        }
    });
}

void StatusNotifierItem::registerWithWatcher()
{
    const quint64 generation = ++generation_;
    // The connection's unique name: watchers take a bus name and look for the item at /StatusNotifierItem.
    auto* call = send(QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
                      QString::fromLatin1(watcherInterface), QStringLiteral("RegisterStatusNotifierItem"),
                      {bus_.baseService()});
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        if (generation != generation_) {
            return;
        }
        // Any error reply, a timeout included, leaves the item without a panel; a later owner
        // change tries again.
        setState(finished->isError() ? State::noWatcher : State::registered);
    });
}

void StatusNotifierItem::watcherOwnerChanged(const QString& newOwner)
{
    // An empty new owner means the name has no owner now.
    if (newOwner.isEmpty()) {
        ++generation_; // whatever is still out concerns a watcher that is gone
        setState(State::noWatcher);
    } else {
        // A panel started (or restarted): it knows nothing of us yet.
        registerWithWatcher();
    }
}

void StatusNotifierItem::setState(State state)
{
    // Only a real change is emitted, so repeated failures give a single stateChanged.
    if (state_ != state) {
        state_ = state;
        emit stateChanged(state);
    }
}

void StatusNotifierItem::changed(unsigned what)
{
    if (!published_) {
        return; // a panel reads everything when it first meets the item
    }
    // At most one announcement is queued per turn. Example: setLabel and then setToolTip in one
    // turn queue it once while pending_ goes to 8 and then 12, and that call sends
    // XAyatanaNewLabel, NewToolTip and one PropertiesChanged with three properties.
    if (pending_ == 0) {
        // The changes of one turn of the loop (a tick changes the label and the tooltip) go out together.
        QMetaObject::invokeMethod(this, &StatusNotifierItem::announceChanges, Qt::QueuedConnection);
    }
    pending_ |= what;
}

void StatusNotifierItem::announceChanges()
{
    // Clearing pending_ first lets a setter called after this point queue a new announcement.
    const unsigned what = std::exchange(pending_, 0u);
    if (what == 0) {
        return;
    }
    const QString path = QString::fromLatin1(objectPath);
    const QString interface = QString::fromLatin1(interfaceName);
    auto signal = [&](const char* name) { return QDBusMessage::createSignal(path, interface, QLatin1String(name)); };
    QStringList names;
    if (what & titleChange) {
        bus_.send(signal("NewTitle"));
        names << QStringLiteral("Title");
    }
    if (what & iconChange) {
        bus_.send(signal("NewIcon"));
        names << QStringLiteral("IconName") << QStringLiteral("IconThemePath") << QStringLiteral("IconPixmap");
    }
    if (what & toolTipChange) {
        bus_.send(signal("NewToolTip"));
        names << QStringLiteral("ToolTip");
    }
    if (what & labelChange) {
        // Unlike the other New signals, this one carries its values: the label and its guide.
        bus_.send(signal("XAyatanaNewLabel") << label_ << labelGuide_);
        names << QStringLiteral("XAyatanaLabel") << QStringLiteral("XAyatanaLabelGuide");
    }
    // Qt does not announce property changes of exported objects itself; GNOME's AppIndicator host
    // repaints from this signal.
    QVariantMap values;
    for (const QString& name : names) {
        // Values are read through the adaptor's properties by name, so these names must match its
        // Q_PROPERTY names exactly.
        values.insert(name, adaptor_->property(name.toLatin1().constData()));
    }
    QDBusMessage properties = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
    // The arguments are the interface, the changed values and an empty list of invalidated names,
    // since every changed value is sent.
    properties << interface << values << QStringList();
    bus_.send(properties);
}

void StatusNotifierItem::setTitle(const QString& title)
{
    if (title_ != title) {
        title_ = title;
        changed(titleChange);
    }
}

void StatusNotifierItem::setIcon(const QString& iconName, const QString& themePath, const StatusNotifierPixmaps& pixmaps)
{
    // The four-iterator std::equal also compares the lengths. The pixmap has no operator==, so its
    // fields are compared here.
    const bool samePixmaps = std::equal(pixmaps.begin(), pixmaps.end(), iconPixmaps_.begin(), iconPixmaps_.end(),
                                        [](const StatusNotifierPixmap& a, const StatusNotifierPixmap& b) {
                                            return a.width == b.width && a.height == b.height && a.argb == b.argb;
                                        });
    if (iconName_ == iconName && iconThemePath_ == themePath && samePixmaps) {
        return;
    }
    iconName_ = iconName;
    iconThemePath_ = themePath;
    iconPixmaps_ = pixmaps;
    changed(iconChange);
}

void StatusNotifierItem::setToolTip(const QString& title, const QString& description)
{
    // Only the title and description are set here; the tooltip's icon name and pixmaps stay as
    // they are.
    if (toolTip_.title != title || toolTip_.description != description) {
        toolTip_.title = title;
        toolTip_.description = description;
        changed(toolTipChange);
    }
}

void StatusNotifierItem::setLabel(const QString& label, const QString& guide)
{
    // Label and guide change together because one signal carries both.
    if (label_ != label || labelGuide_ != guide) {
        label_ = label;
        labelGuide_ = guide;
        changed(labelChange);
    }
}

} // namespace platform

#include "StatusNotifierItem.moc"
