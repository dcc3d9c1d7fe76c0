#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Flight/FlightLightPhase.hpp"
#include "PrayerCore/Records/JSONCoding.hpp"

#include <string>

namespace PrayerCore {

// One sample of a flight's route.
struct FlightRoutePoint {
    Heliq::Date date;
    double latitude = 0.0;       // aircraft latitude, degrees
    double longitude = 0.0;      // aircraft longitude, degrees
    double solarAltitude = 0.0;  // altitude of the sun's centre above the horizon there, degrees
    FlightLightPhase lightPhase = FlightLightPhase::day;

    // Keys "date", "latitude", "longitude", "solarAltitude", "lightPhase" in this order.
    // Fails with JSONEncodingError for a number that is not finite.
    JSON toJSON(const std::string& path = "") const;
    // Every key required. Fails with JSONDecodingError.
    static FlightRoutePoint fromJSON(const JSON& json, const std::string& path = "");

    bool operator==(const FlightRoutePoint&) const = default;
};

} // namespace PrayerCore
