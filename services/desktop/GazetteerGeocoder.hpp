#pragma once

#include "services/interfaces/Geocoder.hpp"

#include <memory>

namespace platform {

// The geocoder on libgeonames: an offline gazetteer of about 24,000 cities with their states, countries
// and time zones.
//
// A search returns the cities that libgeonames finds for the text, in its order. Naming a location
// returns the one city nearest to it by great-circle distance. Every lookup runs on one worker thread
// of its own, in the order asked, so the main loop never waits for the gazetteer; the answer resumes the
// awaiting task on its executor. A location whose coordinate is not a number or out of range, and search
// text that is not UTF-8 (or holds a NUL), fail with GeocodingError::Code::failed.
//
// Threading: the lookups and cancelGeocode() on the main thread.
//
// Lifetime: destroying the geocoder ends the lookups still running or queued with
// GeocodingError::Code::cancelled and waits for the worker thread.
class GeonamesGeocoder final : public Geocoder {
public:
    GeonamesGeocoder();
    GeonamesGeocoder(const GeonamesGeocoder&) = delete;
    GeonamesGeocoder& operator=(const GeonamesGeocoder&) = delete;
    ~GeonamesGeocoder() override;

    Task<std::vector<Placemark>> reverseGeocodeLocation(Location location) override;
    Task<std::vector<Placemark>> geocodeAddressString(std::string query) override;
    void cancelGeocode() override;

private:
    class Worker;
    std::unique_ptr<Worker> worker_;
};

} // namespace platform
