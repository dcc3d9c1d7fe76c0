#pragma once

#include "PrayerCore/Flight/FlightPlan.hpp"
#include "PrayerCore/Records/JSONCoding.hpp"

#include <string>

namespace PrayerCore {

// The one flight the application keeps.
struct SavedFlight {
    FlightPlan plan;
    bool isActive = false;  // flight mode follows this plan

    // Keys "plan", "isActive" in this order. Fails with JSONEncodingError for a number that is not finite.
    JSON toJSON(const std::string& path = "") const;
    // Both keys required; the plan reads with its four tolerant settings. Fails with JSONDecodingError.
    static SavedFlight fromJSON(const JSON& json, const std::string& path = "");

    bool operator==(const SavedFlight&) const = default;
};

} // namespace PrayerCore
