#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Records/JSONCoding.hpp"
#include "PrayerCore/Records/Prayer.hpp"

#include <string>

namespace PrayerCore {

// One estimated prayer start on board.
struct FlightPrayerEvent {
    Prayer prayer = Prayer::fajr;  // Sunrise included
    Heliq::Date date;              // estimated start
    double latitude = 0.0;         // aircraft latitude at that instant, degrees
    double longitude = 0.0;        // aircraft longitude at that instant, degrees
    double qiblaBearing = 0.0;     // degrees clockwise from true north, at that point

    // The raw prayer name, ".", and the start as seconds since 1970 in the shortest decimal text that
    // reads back as the same double, always with a fractional part ("fajr.30.0", "asr.30.5").
    std::string id() const;

    // Keys "prayer", "date", "latitude", "longitude", "qiblaBearing" in this order.
    // Fails with JSONEncodingError for a number that is not finite.
    JSON toJSON(const std::string& path = "") const;
    // Every key required. Fails with JSONDecodingError.
    static FlightPrayerEvent fromJSON(const JSON& json, const std::string& path = "");

    bool operator==(const FlightPrayerEvent&) const = default;
};

} // namespace PrayerCore
