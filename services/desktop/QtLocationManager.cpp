/*
 * Adapts a QGeoPositionInfoSource to the location-manager interface: requestLocation() asks the
 * source for one update, and receiveFix() or receiveError() answers the delegate. Signals from the
 * source are re-posted as queued calls on context_, and failures and permission changes are posted
 * the same way. The delegate is therefore never called inside a request method. requestPending_
 * allows one outstanding request and lets only its first answer through. accessDenied_ and
 * askAgain_ make a refusal read as denied until the delegate has been told, and then as
 * notDetermined.
 */
#include "services/desktop/QtLocationManager.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QMetaObject>
#include <QObject>

#include <cmath>
#include <utility>
#include <vector>

namespace platform {

namespace {

const QString geoClueService = QStringLiteral("org.freedesktop.GeoClue2");

// GeoClue runs on demand: it counts when it is running or the system bus can start it.
bool geoClueReachable()
{
    // Both queries are blocking calls on the system bus, made only from the default constructor.
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || bus.interface() == nullptr)
        return false;
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(geoClueService);
    // A failed reply counts as not registered and falls through to the list of activatable names.
    if (registered.isValid() && registered.value())
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(geoClueService);
}

std::unique_ptr<QGeoPositionInfoSource> defaultSource()
{
    // createDefaultSource returns null when no positioning plugin is available; the manager then
    // reports location services as off.
    return std::unique_ptr<QGeoPositionInfoSource>(QGeoPositionInfoSource::createDefaultSource(nullptr));
}

std::string describe(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        return "Access to the location was denied.";
    case QGeoPositionInfoSource::ClosedError:
        return "The positioning service closed.";
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return "No location fix arrived in time.";
    // Any other error gets the generic text.
    default:
        return "The positioning service failed.";
    }
}

} // namespace

QtLocationManager::QtLocationManager() : QtLocationManager(defaultSource(), true)
{
    // Reachability is probed only for the geoclue2 source; other sources keep the true passed by
    // the delegated constructor.
    if (source_ && source_->sourceName() == QLatin1String("geoclue2"))
        serviceReachable_ = geoClueReachable();
}

QtLocationManager::QtLocationManager(std::unique_ptr<QGeoPositionInfoSource> source, bool serviceReachable)
    : context_(std::make_unique<QObject>()), source_(std::move(source)), serviceReachable_(serviceReachable)
{
    if (!source_)
        return;
    // The source may answer inside requestUpdate(); every answer is queued so that the delegate never
    // runs inside requestLocation().
    QObject::connect(source_.get(), &QGeoPositionInfoSource::positionUpdated, context_.get(),
                     [this](const QGeoPositionInfo& fix) {
                         // The fix is copied into the queued call, because the signal's reference
                         // lasts only while the signal is emitted.
                         QMetaObject::invokeMethod(context_.get(), [this, fix] { receiveFix(fix); },
                                                   Qt::QueuedConnection);
                     });
    QObject::connect(source_.get(), &QGeoPositionInfoSource::errorOccurred, context_.get(),
                     [this](QGeoPositionInfoSource::Error error) {
                         QMetaObject::invokeMethod(context_.get(), [this, error] { receiveError(error); },
                                                   Qt::QueuedConnection);
                     });
}

QtLocationManager::~QtLocationManager()
{
    // Only single requests are ever made, so there are no running updates to stop.
    if (source_)
        QObject::disconnect(source_.get(), nullptr, context_.get(), nullptr);
    source_.reset();
    // The source goes before context_. Destroying context_ discards the calls still queued on it,
    // so none runs after the manager is gone.
    context_.reset();
}

bool QtLocationManager::locationServicesEnabled() const
{
    return source_ != nullptr && serviceReachable_;
}

int QtLocationManager::authorizationStatus() const
{
    // Reads notDetermined without a usable service, and also once a refusal has been reported
    // (askAgain_), so the caller may ask again.
    if (!locationServicesEnabled() || askAgain_)
        return static_cast<int>(LocationAuthorizationStatus::notDetermined);
    if (accessDenied_)
        return static_cast<int>(LocationAuthorizationStatus::denied);
    return static_cast<int>(LocationAuthorizationStatus::authorizedAlways);
}

void QtLocationManager::setDelegate(LocationManagerDelegate* delegate)
{
    delegate_ = delegate;
}

void QtLocationManager::setDesiredAccuracy(double metres)
{
    if (!source_)
        return;
    // Satellites only help below about a hundred metres; coarser wishes are met by Wi-Fi and the
    // network, which answer faster and cost less.
    source_->setPreferredPositioningMethods(metres < 100.0 ? QGeoPositionInfoSource::AllPositioningMethods
                                                           : QGeoPositionInfoSource::NonSatellitePositioningMethods);
}

void QtLocationManager::requestWhenInUseAuthorization()
{
    // Nothing to ask beforehand: after a refusal the next request tells whether access is allowed now.
    askAgain_ = false;
    // The change is posted even when nothing changed, so the delegate always gets an answer to its
    // request.
    postAuthorizationChange();
}

void QtLocationManager::requestLocation()
{
    if (requestPending_)
        return; // the answer to the outstanding request answers this one too
    // Failures are posted rather than called, so the delegate learns of them after
    // requestLocation() returns, as it does with a fix.
    if (!locationServicesEnabled()) {
        postFailure("Location services are not available.");
        return;
    }
    if (accessDenied_) {
        postFailure(describe(QGeoPositionInfoSource::AccessError));
        return;
    }
    // A new request ends the ask-again state, and its answer decides the permission.
    askAgain_ = false;
    requestPending_ = true;
    // With a timeout, a source that never finds a fix ends through receiveError with
    // UpdateTimeoutError.
    source_->requestUpdate(requestTimeoutMilliseconds);
}

Location QtLocationManager::locationFromFix(const QGeoPositionInfo& fix)
{
    Location location;
    const QGeoCoordinate coordinate = fix.coordinate();
    location.latitude = coordinate.latitude();
    location.longitude = coordinate.longitude();
    const QDateTime when = fix.timestamp();
    // An invalid timestamp becomes the 1970 epoch. Otherwise milliseconds become seconds, so
    // 1700000000123 ms gives 1700000000.123 s.
    location.timestamp = Heliq::Date::since1970(when.isValid() ? static_cast<double>(when.toMSecsSinceEpoch()) / 1000.0
                                                               : 0.0);
    const bool positionValid = std::isfinite(location.latitude) && std::isfinite(location.longitude)
        && std::fabs(location.latitude) <= 90.0 && std::fabs(location.longitude) <= 180.0;
    const double accuracy = fix.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)
        ? fix.attribute(QGeoPositionInfo::HorizontalAccuracy)
        : -1.0;
    // An accuracy of -1 marks the fix as unusable. An out-of-range coordinate, an invalid
    // timestamp, or a missing, negative or non-finite accuracy all give -1, while the coordinates
    // themselves are passed on unchanged.
    location.horizontalAccuracy = positionValid && when.isValid() && std::isfinite(accuracy) && accuracy >= 0.0
        ? accuracy
        : -1.0;
    return location;
}

void QtLocationManager::receiveFix(const QGeoPositionInfo& fix)
{
    // A fix with no request waiting is dropped, so late or repeated updates never reach the
    // delegate.
    if (!requestPending_)
        return;
    requestPending_ = false;
    if (delegate_)
        delegate_->locationManagerDidUpdateLocations(*this, std::vector<Location>{locationFromFix(fix)});
}

void QtLocationManager::receiveError(QGeoPositionInfoSource::Error error)
{
    if (error == QGeoPositionInfoSource::NoError)
        return;
    // Only an AccessError that arrives while access is not yet denied posts a change; repeated
    // refusals do not.
    const bool newlyDenied = error == QGeoPositionInfoSource::AccessError && !accessDenied_;
    if (error == QGeoPositionInfoSource::AccessError)
        accessDenied_ = true;
    // The failure first, then the permission change: the receiver ends the request before it learns
    // that asking again is pointless.
    if (newlyDenied)
        postAuthorizationChange();
    // An error with no request waiting still updates the permission but sends the delegate no
    // failure.
    if (!requestPending_)
        return;
    requestPending_ = false;
    if (delegate_)
        delegate_->locationManagerDidFailWithError(*this, describe(error));
}

void QtLocationManager::postAuthorizationChange()
{
    QMetaObject::invokeMethod(
        context_.get(),
        [this] {
            // Runs later from the event loop, and accessDenied_ is reset only here, after the
            // delegate has read denied.
            if (delegate_)
                delegate_->locationManagerDidChangeAuthorization(*this);
            // The receiver has seen the refusal; from now on the permission is unknown again.
            if (accessDenied_) {
                accessDenied_ = false;
                askAgain_ = true;
            }
        },
        Qt::QueuedConnection);
}

void QtLocationManager::postFailure(std::string description)
{
    QMetaObject::invokeMethod(
        context_.get(),
        [this, description = std::move(description)] {
            // The delegate is read when the call runs, so a delegate cleared in between receives
            // nothing.
            if (delegate_)
                delegate_->locationManagerDidFailWithError(*this, description);
        },
        Qt::QueuedConnection);
}

} // namespace platform
