#pragma once

#include "services/interfaces/LocationManager.hpp"
#include "platform/tasks/Task.hpp"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// A named place found by the geocoder.
struct Placemark {
    std::optional<std::string> name;                // the place's own name
    std::optional<std::string> locality;           // city
    std::optional<std::string> administrativeArea; // state or province
    std::optional<std::string> country;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<std::string> timeZoneID;         // IANA identifier
};

// What a failed or cancelled lookup throws; what() is a description for people.
class GeocodingError : public std::runtime_error {
public:
    enum class Code { cancelled, failed };
    GeocodingError(Code code, const std::string& description) : std::runtime_error(description), code_(code) {}
    Code code() const noexcept { return code_; }

private:
    Code code_;
};

// Names places and finds them by name, offline.
//
// Threading: call and await on the main executor; answers resume there.
class Geocoder {
public:
    virtual ~Geocoder() = default;

    // The places nearest to the location, nearest first (possibly none). Throws GeocodingError.
    virtual Task<std::vector<Placemark>> reverseGeocodeLocation(Location location) = 0;
    // The places whose names match the query, best first (possibly none), with their countries named for
    // `locale` (an ICU locale identifier such as "id_ID"). Throws GeocodingError.
    virtual Task<std::vector<Placemark>> geocodeAddressString(std::string query, std::string locale) = 0;
    // Ends every lookup still running with GeocodingError::Code::cancelled.
    virtual void cancelGeocode() = 0;

protected:
    Geocoder() = default;
    Geocoder(const Geocoder&) = default;
    Geocoder& operator=(const Geocoder&) = default;
};

} // namespace platform
