#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Records/Prayer.hpp"

#include <string>

namespace PrayerCore {

// One computed prayer start.
struct PrayerEvent {
    Prayer prayer = Prayer::fajr;
    Heliq::Date date;

    // The raw prayer name, a hyphen and the whole seconds since 1970 truncated toward zero ("fajr-1735689600").
    std::string id() const;

    bool operator==(const PrayerEvent&) const = default;
};

} // namespace PrayerCore
