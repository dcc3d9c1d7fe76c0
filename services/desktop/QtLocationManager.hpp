#pragma once

#include "services/interfaces/LocationManager.hpp"

#include <QGeoPositionInfoSource>

#include <memory>
#include <string>

class QGeoPositionInfo;
class QObject;

namespace platform {

// The location manager on Qt Positioning: the desktop's default position source, which is GeoClue2 on
// most Linux desktops.
//
// Location services count as enabled when a source exists and, for the GeoClue2 source, when the GeoClue2
// service can be reached on the system bus. The desktop has no per-application permission that a program
// can read beforehand, so the manager reports:
//   - authorizedAlways while location services are enabled and the source has not refused access;
//   - denied when the source reports an access error (GeoClue's agent said no), announced by one
//     authorisation change;
//   - notDetermined while location services are disabled, and once that denial has been announced: the
//     user may allow access in the desktop's settings at any time, and nothing tells a program so, so the
//     next request for permission (requestWhenInUseAuthorization) asks the source again. A refusal thus
//     holds until the user next asks for a location, not until the program restarts.
//
// One fix is one requestUpdate() of the source. Its answer reaches the delegate as exactly one of
// didUpdateLocations (one location) and didFailWithError, on the main thread and never inside
// requestLocation(). A fix whose coordinate is not a number or out of range, or that carries no usable
// accuracy or time, is still passed on, as a location with accuracy -1: a fix without a valid position,
// which the receiver rejects.
//
// Threading: main thread only.
class QtLocationManager final : public LocationManager {
public:
    // How long one request may take before it fails.
    static constexpr int requestTimeoutMilliseconds = 30000;

    // The desktop's default source.
    QtLocationManager();
    // The given source; null stands for a machine without positioning. `serviceReachable` false makes
    // location services count as disabled even with a source.
    explicit QtLocationManager(std::unique_ptr<QGeoPositionInfoSource> source, bool serviceReachable = true);
    QtLocationManager(const QtLocationManager&) = delete;
    QtLocationManager& operator=(const QtLocationManager&) = delete;
    ~QtLocationManager() override;

    bool locationServicesEnabled() const override;
    int authorizationStatus() const override;
    void setDelegate(LocationManagerDelegate* delegate) override;
    void setDesiredAccuracy(double metres) override;
    void requestWhenInUseAuthorization() override;
    void requestLocation() override;

    // The location passed on for a fix of the source (see above).
    static Location locationFromFix(const QGeoPositionInfo& fix);

private:
    void receiveFix(const QGeoPositionInfo& fix);
    void receiveError(QGeoPositionInfoSource::Error error);
    void postAuthorizationChange();
    void postFailure(std::string description);

    // Queued deliveries are bound to this object and die with it.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<QGeoPositionInfoSource> source_;
    bool serviceReachable_ = false;
    bool accessDenied_ = false;
    // The denial has been announced; the next permission request asks the source again.
    bool askAgain_ = false;
    bool requestPending_ = false;
    LocationManagerDelegate* delegate_ = nullptr;
};

} // namespace platform
