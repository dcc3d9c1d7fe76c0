#pragma once

#include "Heliq/DateUtilities/Date.hpp"

#include <string>
#include <vector>

namespace platform {

// Whether this program may read the machine's location. A manager may report a value beyond these;
// callers treat such a value as unknown.
enum class LocationAuthorizationStatus : int {
    notDetermined = 0,
    restricted = 1,
    denied = 2,
    authorizedAlways = 3,
    authorizedWhenInUse = 4,
};

// One position fix.
struct Location {
    double latitude = 0.0;            // degrees, north positive
    double longitude = 0.0;           // degrees, east positive
    double horizontalAccuracy = -1.0; // metres; negative when the fix has no valid position
    Heliq::Date timestamp;            // when the fix was taken
};

class LocationManager;

// Receives the answers of a LocationManager, always on the main thread.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void locationManagerDidChangeAuthorization(LocationManager& manager) = 0;
    // The fixes, oldest first (possibly none).
    virtual void locationManagerDidUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) = 0;
    virtual void locationManagerDidFailWithError(LocationManager& manager, const std::string& error) = 0;

protected:
    LocationManagerDelegate() = default;
    LocationManagerDelegate(const LocationManagerDelegate&) = default;
    LocationManagerDelegate& operator=(const LocationManagerDelegate&) = default;
};

// The desktop's positioning service, one fix at a time.
//
// Threading: main thread only; the delegate is called on the main thread, never inside a call of
// requestLocation() or requestWhenInUseAuthorization().
class LocationManager {
public:
    virtual ~LocationManager() = default;

    // Whether the machine has a positioning service at all.
    virtual bool locationServicesEnabled() const = 0;
    // The raw value of a LocationAuthorizationStatus (or another value the manager reports).
    virtual int authorizationStatus() const = 0;
    // The delegate that gets the answers; null for none. Not owned.
    virtual void setDelegate(LocationManagerDelegate* delegate) = 0;
    virtual void setDesiredAccuracy(double metres) = 0;
    // Asks the user for permission; the answer arrives as an authorisation change.
    virtual void requestWhenInUseAuthorization() = 0;
    // Asks for one fix, answered by exactly one of didUpdateLocations and didFailWithError.
    virtual void requestLocation() = 0;

protected:
    LocationManager() = default;
    LocationManager(const LocationManager&) = default;
    LocationManager& operator=(const LocationManager&) = default;
};

} // namespace platform
