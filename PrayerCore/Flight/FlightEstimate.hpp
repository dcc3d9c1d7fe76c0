#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Flight/FlightPhase.hpp"
#include "PrayerCore/Flight/FlightPlan.hpp"
#include "PrayerCore/Flight/FlightPrayerEvent.hpp"
#include "PrayerCore/Flight/FlightRoutePoint.hpp"
#include "PrayerCore/Records/JSONCoding.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace PrayerCore {

// What the in-flight estimator found for one plan.
struct FlightEstimate {
    // The estimator samples a route at 61 points; a stored route far longer than that was not written by
    // this program, and each of its points would cost a widget timeline entry.
    static constexpr std::size_t maximumRoutePoints = 1000;

    FlightPlan plan;
    double distanceKM = 0.0;  // great-circle distance between the airports
    std::vector<FlightPrayerEvent> events;  // prayer starts during the flight, ascending by date
    std::vector<FlightRoutePoint> route;    // samples from departure to arrival

    // beforeDeparture before the planned departure, airborne from it until before the arrival,
    // arrived from the arrival on.
    FlightPhase phase(Heliq::Date at) const;
    // The first event in list order that is not Sunrise and starts strictly after `after`.
    std::optional<FlightPrayerEvent> nextPrayer(Heliq::Date after) const;

    // Keys "plan", "distanceKM", "events", "route" in this order.
    // Fails with JSONEncodingError for a number that is not finite.
    JSON toJSON(const std::string& path = "") const;
    // Every key required; one bad element of "events" or "route" fails the whole record, and so does a
    // route of more than maximumRoutePoints points.
    // Fails with JSONDecodingError.
    static FlightEstimate fromJSON(const JSON& json, const std::string& path = "");

    bool operator==(const FlightEstimate&) const = default;
};

} // namespace PrayerCore
