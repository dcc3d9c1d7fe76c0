#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Records/AppPreferences.hpp"
#include "PrayerCore/Records/AsrConvention.hpp"
#include "PrayerCore/Records/CalculationProfile.hpp"
#include "PrayerCore/Flight/FlightAirport.hpp"
#include "PrayerCore/Records/HijriMethod.hpp"
#include "PrayerCore/Records/JSONCoding.hpp"
#include "PrayerCore/Records/UUID.hpp"

#include <string>

namespace PrayerCore {

// A planned flight and the calculation settings that hold on board. Any values can be held; only
// the estimator decides whether a plan can be estimated.
struct FlightPlan {
    UUID id;  // kept when a saved flight is edited
    FlightAirport departureAirport;
    FlightAirport arrivalAirport;
    Heliq::Date departure;  // planned take-off
    Heliq::Date arrival;    // planned landing
    CalculationProfile profile = CalculationProfile::kemenag;  // on board and, after landing, at the arrival airport
    AsrConvention asr = AsrConvention::standard;
    double fajrAngle = 20;  // degrees, read by the custom profile
    double ishaAngle = 18;  // degrees, read by the custom profile
    bool ramadanIshaExtension = true;
    HijriMethod hijriMethod = HijriMethod::ummAlQura;

    // Departure code, " → ", arrival code ("CGK → JED").
    std::string routeName() const;
    // Seconds from departure to arrival; negative when the arrival lies before the departure.
    double duration() const;
    // `base` with the plan's profile, Asr rule, angles, Ramadan Isha extension and Hijri method, and
    // without minute adjustments; every other setting stays as in `base`.
    AppPreferences calculationPreferences(const AppPreferences& base) const;

    // Every key in field order. Fails with JSONEncodingError for a number that is not finite.
    JSON toJSON(const std::string& path = "") const;
    // The first seven keys are required. "fajrAngle", "ishaAngle", "ramadanIshaExtension" and
    // "hijriMethod" read as 20, 18, true and ummAlQura when missing or null; a present value of the
    // wrong type still fails. The plan is not validated. Fails with JSONDecodingError.
    static FlightPlan fromJSON(const JSON& json, const std::string& path = "");

    bool operator==(const FlightPlan&) const = default;
};

} // namespace PrayerCore
