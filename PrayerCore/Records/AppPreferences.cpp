/*
 * Checks the user's settings against their allowed ranges and converts them to and from a JSON
 * object. toJSON writes each field under its own name, with nested places carrying a path such as
 * "savedPlaces[2]" for error messages. fromJSON reads every key through JSONObjectReader, so the
 * first missing key or wrong type throws. No range is checked while reading, so callers run
 * isValid on anything read before using it.
 */
#include "PrayerCore/Records/AppPreferences.hpp"

#include <algorithm>
#include <cmath>

namespace PrayerCore {

namespace {

// Bounds are inclusive, and non-finite values always fail: 30.0 passes, while 30.01 and NaN fail.
bool isWithin(double value, double lower, double upper)
{
    return std::isfinite(value) && value >= lower && value <= upper;
}

bool isWithin(std::int64_t value, std::int64_t lower, std::int64_t upper)
{
    return value >= lower && value <= upper;
}

} // namespace

bool AppPreferences::isValid() const
{
    if (!isWithin(fajrAngle, 1.0, 30.0) || !isWithin(ishaAngle, 1.0, 30.0)) {
        return false;
    }
    if (!isWithin(hijriAdjustment, -2, 2) || !isWithin(advanceMinutes, 0, 60) || !isWithin(imsakMinutes, 1, 60)) {
        return false;
    }
    // Any adjustment key that is not the raw value of some Prayer fails the check, even when its
    // minutes are in range; the key match is case-sensitive.
    for (const auto& [key, minutes] : adjustments) {
        if (!fromRawValue<Prayer>(key) || !isWithin(minutes, -60, 60)) {
            return false;
        }
    }
    // A missing manual place passes; only a present one must be valid.
    if (manualPlace && !manualPlace->isValid()) {
        return false;
    }
    if (!std::all_of(savedPlaces.begin(), savedPlaces.end(), [](const Place& place) { return place.isValid(); })) {
        return false;
    }
    const auto& obligatory = obligatoryPrayers();
    // Each prayer must appear in the obligatory list and not earlier in its own list, so a repeat
    // fails at its second occurrence. For example [A, B, A] fails at index 2. An empty list
    // passes.
    for (std::size_t i = 0; i < notifiedPrayers.size(); ++i) {
        const Prayer prayer = notifiedPrayers[i];
        if (std::find(obligatory.begin(), obligatory.end(), prayer) == obligatory.end()) {
            return false;
        }
        if (std::find(notifiedPrayers.begin(), notifiedPrayers.begin() + static_cast<std::ptrdiff_t>(i), prayer)
            != notifiedPrayers.begin() + static_cast<std::ptrdiff_t>(i)) {
            return false;
        }
    }
    return true;
}

JSON AppPreferences::toJSON() const
{
    JSON json = JSON::object();
    json["profile"] = JSONWrite::enumeration(profile);
    json["asr"] = JSONWrite::enumeration(asr);
    json["highLatitude"] = JSONWrite::enumeration(highLatitude);
    // The field name goes along as the path, so a non-finite angle throws JSONEncodingError that
    // names the field.
    json["fajrAngle"] = JSONWrite::number(fajrAngle, "fajrAngle");
    json["ishaAngle"] = JSONWrite::number(ishaAngle, "ishaAngle");
    JSON adjustmentsJSON = JSON::object();
    for (const auto& [key, minutes] : adjustments) {
        // Minutes are written as JSON integers under the same keys that were stored, valid or not.
        adjustmentsJSON[key] = minutes;
    }
    json["adjustments"] = std::move(adjustmentsJSON);
    json["hijriMethod"] = JSONWrite::enumeration(hijriMethod);
    json["hijriAdjustment"] = hijriAdjustment;
    json["language"] = language.toJSON();
    json["use24Hour"] = use24Hour;
    json["automaticLocation"] = automaticLocation;
    // Without a manual place the key is left out entirely, which fromJSON reads back as no manual
    // place.
    if (manualPlace) {
        json["manualPlace"] = manualPlace->toJSON("manualPlace");
    }
    JSON saved = JSON::array();
    for (std::size_t i = 0; i < savedPlaces.size(); ++i) {
        // The index in the path lets an encoding error point at the exact saved place.
        saved.push_back(savedPlaces[i].toJSON("savedPlaces[" + std::to_string(i) + "]"));
    }
    json["savedPlaces"] = std::move(saved);
    json["notificationsEnabled"] = notificationsEnabled;
    JSON notified = JSON::array();
    for (Prayer prayer : notifiedPrayers) {
        notified.push_back(JSONWrite::enumeration(prayer));
    }
    json["notifiedPrayers"] = std::move(notified);
    json["advanceMinutes"] = advanceMinutes;
    json["notificationSound"] = notificationSound;
    json["imsakEnabled"] = imsakEnabled;
    json["imsakMinutes"] = imsakMinutes;
    json["ramadanIshaExtension"] = ramadanIshaExtension;
    return json;
}

AppPreferences AppPreferences::fromJSON(const JSON& json)
{
    // The empty path makes errors name top-level keys bare, such as "fajrAngle", because pathOf
    // adds no leading dot.
    const JSONObjectReader reader(json, "");
    AppPreferences result;
    result.profile = reader.enumeration<CalculationProfile>("profile");
    result.asr = reader.enumeration<AsrConvention>("asr");
    result.highLatitude = reader.enumeration<HighLatitudeRule>("highLatitude");
    result.fajrAngle = reader.number("fajrAngle");
    result.ishaAngle = reader.number("ishaAngle");

    const JSON& adjustments = reader.value("adjustments");
    // Building a reader on the adjustments value checks that it is an object and gives paths like
    // "adjustments.<key>" for each minute value. Keys are accepted as they are; only isValid
    // checks them.
    const JSONObjectReader adjustmentsReader(adjustments, "adjustments");
    result.adjustments.clear();
    for (const auto& [key, minutes] : adjustments.items()) {
        result.adjustments[key] = JSONRead::integer(minutes, adjustmentsReader.pathOf(key));
    }

    result.hijriMethod = reader.enumeration<HijriMethod>("hijriMethod");
    result.hijriAdjustment = reader.integer("hijriAdjustment");
    result.language = AppLanguage::fromJSON(reader.value("language"), "language");
    result.use24Hour = reader.boolean("use24Hour");
    result.automaticLocation = reader.boolean("automaticLocation");
    // optionalValue treats null like a missing key, so both leave manualPlace empty.
    if (const JSON* manual = reader.optionalValue("manualPlace")) {
        result.manualPlace = Place::fromJSON(*manual, "manualPlace");
    } else {
        result.manualPlace.reset();
    }

    const JSON& saved = reader.array("savedPlaces");
    result.savedPlaces.clear();
    for (std::size_t i = 0; i < saved.size(); ++i) {
        result.savedPlaces.push_back(Place::fromJSON(saved[i], "savedPlaces[" + std::to_string(i) + "]"));
    }

    result.notificationsEnabled = reader.boolean("notificationsEnabled");

    const JSON& notified = reader.array("notifiedPrayers");
    // This clear matters: the default list holds the obligatory prayers, which would otherwise
    // stay in front of the values read.
    result.notifiedPrayers.clear();
    for (std::size_t i = 0; i < notified.size(); ++i) {
        result.notifiedPrayers.push_back(
            JSONRead::enumeration<Prayer>(notified[i], "notifiedPrayers[" + std::to_string(i) + "]"));
    }

    result.advanceMinutes = reader.integer("advanceMinutes");
    result.notificationSound = reader.boolean("notificationSound");
    result.imsakEnabled = reader.boolean("imsakEnabled");
    result.imsakMinutes = reader.integer("imsakMinutes");
    result.ramadanIshaExtension = reader.boolean("ramadanIshaExtension");
    return result;
}

} // namespace PrayerCore
