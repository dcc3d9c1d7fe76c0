#pragma once

#include "PrayerCore/Records/JSONCoding.hpp"
#include "PrayerCore/Records/Place.hpp"

#include <string>

namespace PrayerCore {

// One airport of the catalogue. Identified by its code.
struct FlightAirport {
    std::string code;        // three capital letters A to Z
    std::string name;
    std::string city;
    std::string country;
    double latitude = 0.0;   // degrees, north positive
    double longitude = 0.0;  // degrees, east positive
    std::string timeZoneID;  // IANA identifier of the airport's zone

    const std::string& id() const { return code; }

    // The code is exactly three capital letters A to Z and the airport's place is valid.
    bool isValid() const;

    // The airport as a place. Its identifier is derived from the code alone, so the same airport
    // always gives the same place: 00000000-0000-4000-8000-000000 followed by the code's first three
    // UTF-8 bytes in hexadecimal. Its name is the code, " · " and the airport's name.
    Place place() const;

    // Keys "code", "name", "city", "country", "latitude", "longitude", "timeZoneID" in this order.
    // Fails with JSONEncodingError for a coordinate that is not finite.
    JSON toJSON(const std::string& path = "") const;
    // All seven keys required: texts as strings, coordinates as numbers. Fails with JSONDecodingError.
    static FlightAirport fromJSON(const JSON& json, const std::string& path = "");

    bool operator==(const FlightAirport&) const = default;
};

} // namespace PrayerCore
