// Following the machine's location: one fix at a time, the permission, the filter a fix must pass and
// the name the geocoder gives it.
#include "app/state/AppStore.hpp"

#include "platform/tasks/Cancellation.hpp"

#include <cmath>
#include <exception>

namespace Orvessa {

using namespace PrayerCore;
using platform::LocationAuthorizationStatus;

namespace {

// A fix further than this from the current time, either way, is not today's position.
constexpr double maximumFixAgeSeconds = 600.0;

// Authorization statuses arrive as plain ints, so each check casts the enum value to int and
// compares; a status matching none of the known values fails every check.
bool is(int status, LocationAuthorizationStatus value)
{
    return status == static_cast<int>(value);
}

} // namespace

// tick and handleSystemChange ask for automatic location updates only when this holds, so
// when-in-use access never triggers a background request.
bool AppStore::authorizedAlways() const
{
    return is(services_.locationManager.authorizationStatus(), LocationAuthorizationStatus::authorizedAlways);
}

void AppStore::requestLocation()
{
    // A request is already out; locationBusy_ stays set until the update, failure or denial
    // callback clears it.
    if (locationBusy_) {
        return;
    }
    platform::LocationManager& manager = services_.locationManager;
    // Returns before wantsLocation_ is set, so a later authorization change does not retry a
    // request made while Location Services were off.
    if (!manager.locationServicesEnabled()) {
        publish(locationMessage_,
                AppMessage {"Location Services are disabled. Enable them in System Settings or add a manual location."});
        return;
    }
    // Remembered even when permission is still undetermined, so the authorization callback can run
    // this method again once the user answers.
    wantsLocation_ = true;
    const int status = manager.authorizationStatus();
    if (is(status, LocationAuthorizationStatus::restricted) || is(status, LocationAuthorizationStatus::denied)) {
        publish(locationMessage_,
                AppMessage {"Location permission is unavailable. Add a manual location or enable access in System Settings."});
    } else if (is(status, LocationAuthorizationStatus::authorizedAlways)
               || is(status, LocationAuthorizationStatus::authorizedWhenInUse)) {
        // Recorded before asking, so LocationRefresh::isDue in tick can space out automatic
        // attempts whether or not a fix arrives.
        lastLocationAttempt_ = services_.clock.now();
        publish(locationBusy_, true);
        publish(locationMessage_, AppMessage {"Finding your location…"});
        manager.requestLocation();
    } else if (is(status, LocationAuthorizationStatus::notDetermined)) {
        publish(locationMessage_, AppMessage {"Waiting for location permission…"});
        // Only when-in-use access is asked for here; the answer comes back through
        // locationManagerDidChangeAuthorization.
        manager.requestWhenInUseAuthorization();
    } else {
        publish(locationMessage_, AppMessage {"Location is unavailable. Add a manual location."});
    }
}

void AppStore::locationManagerDidChangeAuthorization(platform::LocationManager& manager)
{
    // The flag is cleared first, but requestLocation sets it again whenever Location Services are
    // on, so each later authorization change asks again.
    if (wantsLocation_) {
        wantsLocation_ = false;
        requestLocation();
    }
    const int status = manager.authorizationStatus();
    if (is(status, LocationAuthorizationStatus::denied) || is(status, LocationAuthorizationStatus::restricted)) {
        // Losing permission drops the system place, its time and the busy flag; refresh then works
        // from whatever place remains, or clears the schedule and reminders if none does.
        publish(systemPlace_, std::nullopt);
        publish(locationUpdatedAt_, std::nullopt);
        publish(locationBusy_, false);
        refresh();
    }
}

void AppStore::locationManagerDidUpdateLocations(platform::LocationManager&,
                                                 const std::vector<platform::Location>& locations)
{
    // Cleared before the fix is checked, so even a refused fix lets requestLocation send a new
    // request.
    publish(locationBusy_, false);

    // Only the last entry in the list is checked and used. With the 600 s window, a fix 700 s old
    // or 700 s ahead of now is refused, and one 599 s old is accepted.
    const Heliq::Date now = services_.clock.now();
    // NaN compares false everywhere, so a fix with a NaN accuracy or time stamp is refused here too.
    const bool usable = !locations.empty() && locations.back().horizontalAccuracy >= 0.0
        && std::abs(locations.back().timestamp - now) < maximumFixAgeSeconds;
    if (!usable) {
        publish(locationMessage_, AppMessage {"No recent location fix. Try again or add a location."});
        return;
    }
    const platform::Location& location = locations.back();

    Place place;
    // Each fix gets a new id; resolvePlaceName compares against it so that a name looked up for an
    // earlier fix is not applied to a later one.
    place.id = UUID::random();
    place.name = "Current location";
    place.latitude = location.latitude;
    place.longitude = location.longitude;
    // The time zone comes from the system, not from the coordinates; handleSystemChange rewrites
    // it when the system zone changes.
    place.timeZoneID = services_.currentTimeZoneIdentifier();
    // Out-of-range or NaN coordinates make an invalid place, which is ignored.
    if (!place.isValid()) {
        return;
    }

    publish(systemPlace_, place);
    publish(locationUpdatedAt_, location.timestamp);
    // Truncated toward zero; a finite accuracy of any size still gives digits, not an overflow.
    const double metres = std::trunc(std::min(location.horizontalAccuracy, 1e15));
    // Example: an accuracy of 12.7 truncates to 12 and shows "±12 m"; 1e20 is clamped to 1e15,
    // which still fits in a long long.
    publish(locationMessage_, AppMessage {"System location · ±{accuracy} m",
                                          {{"accuracy", std::to_string(static_cast<long long>(metres))}}});
    refresh();

    // Only the newest fix's lookup is kept running.
    if (geocodeTask_) {
        geocodeTask_->cancel();
    }
    // The place goes in by value with its id; the weak pointer lets the task see that the store is
    // gone.
    geocodeTask_ = platform::spawn(services_.executor, resolvePlaceName(alive_, services_.geocoder, location, place));
}

void AppStore::locationManagerDidFailWithError(platform::LocationManager&, const std::string&)
{
    publish(locationBusy_, false);
    // A failed lookup leaves an existing systemPlace_ in use; only the message differs.
    if (!systemPlace_) {
        publish(locationMessage_, AppMessage {"Location lookup failed. Add a manual location."});
    } else {
        publish(locationMessage_, AppMessage {"Location lookup failed. Using the last location from this session."});
    }
}

platform::Task<void> AppStore::resolvePlaceName(std::weak_ptr<AppStore*> weak, platform::Geocoder& geocoder,
                                                 platform::Location location, Place place)
{
    std::vector<platform::Placemark> placemarks;
    try {
        // Geocoder errors end the task quietly, and the place keeps the name "Current location".
        placemarks = co_await geocoder.reverseGeocodeLocation(location);
    } catch (const std::exception&) {
        co_return;
    }
    // Checked after the await, because the store may have been destroyed or this task cancelled
    // during the lookup.
    const auto store = weak.lock();
    if (!store || platform::isCancelled()) {
        co_return;
    }
    AppStore& self = **store;
    // systemPlace_ was cleared by a denial or replaced by a newer fix, so this name belongs to
    // nothing shown.
    if (!self.systemPlace_ || self.systemPlace_->id != place.id) {
        co_return;
    }
    if (placemarks.empty()) {
        co_return;
    }
    const platform::Placemark& placemark = placemarks.front();
    // The locality is preferred, then the administrative area; if the first placemark has neither,
    // the name stays as it was.
    const std::optional<std::string>& name = placemark.locality ? placemark.locality : placemark.administrativeArea;
    if (!name) {
        co_return;
    }
    // Copies the current systemPlace_ rather than the captured place, so fields changed since the
    // fix (such as the time zone) are kept.
    Place named = *self.systemPlace_;
    named.name = *name;
    self.publish(self.systemPlace_, std::move(named));
    self.refresh();
}

} // namespace Orvessa
