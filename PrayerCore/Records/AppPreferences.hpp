#pragma once

#include "PrayerCore/Records/AsrConvention.hpp"
#include "PrayerCore/Records/CalculationProfile.hpp"
#include "PrayerCore/Records/HighLatitudeRule.hpp"
#include "PrayerCore/Records/HijriMethod.hpp"
#include "PrayerCore/Records/JSONCoding.hpp"
#include "PrayerCore/Localization/AppLanguage.hpp"
#include "PrayerCore/Records/Place.hpp"
#include "PrayerCore/Records/Prayer.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace PrayerCore {

// The user's settings. A default-constructed value holds every default. Reading JSON does not validate;
// whoever takes stored preferences into use asks `isValid`.
struct AppPreferences {
    CalculationProfile profile = CalculationProfile::kemenag;
    AsrConvention asr = AsrConvention::standard;
    HighLatitudeRule highLatitude = HighLatitudeRule::middleOfNight;
    double fajrAngle = 20;  // degrees, used by the custom profile only
    double ishaAngle = 18;  // degrees, used by the custom profile only
    std::map<std::string, std::int64_t> adjustments;  // minutes by raw prayer name; a missing key is 0
    HijriMethod hijriMethod = HijriMethod::ummAlQura;
    std::int64_t hijriAdjustment = 0;  // whole days added to the shown Hijri date
    AppLanguage language = AppLanguage::english();
    bool use24Hour = true;
    bool automaticLocation = true;  // the system location rather than manualPlace
    std::optional<Place> manualPlace;
    std::vector<Place> savedPlaces;
    bool notificationsEnabled = false;
    std::vector<Prayer> notifiedPrayers = obligatoryPrayers();
    std::int64_t advanceMinutes = 10;  // lead time of the advance reminder; 0 means none
    bool notificationSound = true;
    bool imsakEnabled = false;
    std::int64_t imsakMinutes = 10;
    bool ramadanIshaExtension = true;

    // Angles finite within [1, 30]; adjustments keyed by raw prayer names with values within [-60, 60];
    // Hijri adjustment within [-2, 2]; advance minutes within [0, 60]; Imsak minutes within [1, 60];
    // the manual place (when present) and every saved place valid; notified prayers obligatory and
    // distinct. The language is not checked.
    bool isValid() const;

    // The twenty fields in declaration order; "manualPlace" only when present. Fails with
    // JSONEncodingError for a float that JSON cannot hold.
    JSON toJSON() const;
    // Strict reading: every key but "manualPlace" (which may be missing or null) must be present with a
    // value of the right type; the first problem fails with JSONDecodingError. Unknown keys are ignored.
    static AppPreferences fromJSON(const JSON& json);

    bool operator==(const AppPreferences&) const = default;
};

} // namespace PrayerCore
