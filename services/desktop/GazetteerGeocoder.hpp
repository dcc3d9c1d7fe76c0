#pragma once

#include "services/interfaces/Geocoder.hpp"

#include <filesystem>
#include <memory>

namespace platform {

// The geocoder on the offline gazetteer (Gazetteer): about 200,000 populated places with their other
// names, regions (states, provinces), countries and time zones.
//
// A search returns the places whose names match the text (Gazetteer::search), countries named in the
// locale asked for. Naming a location returns the nearest place within Gazetteer::nearestLimitKm, or none.
// Every lookup runs on one worker thread of its own, in the order asked, so the main loop never waits for
// the gazetteer; the answer resumes the awaiting task on its executor. The file is read at the first
// lookup; when it is missing or damaged, that lookup and every later one fail with
// GeocodingError::Code::failed. A location whose coordinate is not a number or out of range fails the same
// way; search text that is not UTF-8 finds nothing.
//
// Threading: the lookups and cancelGeocode() on the main thread.
//
// Lifetime: destroying the geocoder ends the lookups still running or queued with
// GeocodingError::Code::cancelled and waits for the worker thread.
class GazetteerGeocoder final : public Geocoder {
public:
    explicit GazetteerGeocoder(std::filesystem::path file);
    GazetteerGeocoder(const GazetteerGeocoder&) = delete;
    GazetteerGeocoder& operator=(const GazetteerGeocoder&) = delete;
    ~GazetteerGeocoder() override;

    // Where the application's bundle keeps the gazetteer: Resources/Gazetteer.bin in its folder.
    static std::filesystem::path bundledFile(const std::filesystem::path& bundleFolder);

    Task<std::vector<Placemark>> reverseGeocodeLocation(Location location) override;
    Task<std::vector<Placemark>> geocodeAddressString(std::string query, std::string locale) override;
    void cancelGeocode() override;

private:
    class Worker;
    std::unique_ptr<Worker> worker_;
};

} // namespace platform
