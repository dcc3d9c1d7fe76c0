#pragma once

#include "PrayerCore/Records/JSONCoding.hpp"
#include "PrayerCore/Records/UUID.hpp"
#include "platform/calendar/TimeZone.hpp"

#include <string>

namespace PrayerCore {

// A named location. Any values can be held; whether they make sense is `isValid`.
struct Place {
    UUID id;
    std::string name;
    double latitude = 0.0;   // degrees, north positive
    double longitude = 0.0;  // degrees, east positive
    std::string timeZoneID;  // IANA identifier, for example "Asia/Jakarta"

    // A name that is not only white space, finite coordinates within ±90 and ±180 (bounds included),
    // and a time-zone identifier that the system's tz database knows.
    bool isValid() const;

    // The zone of `timeZoneID`, or the GMT+0 zone when the system does not know that identifier.
    platform::TimeZone timeZone() const;

    // Presets, each built once per process with a fresh random `id`, so that a preset never shares its
    // identity with a copy saved in an earlier run.
    static const Place& jakarta();
    static const Place& makkah();

    // Keys "id", "name", "latitude", "longitude", "timeZoneID" in this order; the id as upper-case UUID text.
    // Fails with JSONEncodingError for a coordinate that is not finite.
    JSON toJSON(const std::string& path = "") const;
    // Reads all five keys strictly (any order, unknown keys ignored); fails with JSONDecodingError.
    static Place fromJSON(const JSON& json, const std::string& path = "");

    // Every field compared exactly; the coordinates numerically.
    bool operator==(const Place&) const = default;
};

} // namespace PrayerCore
