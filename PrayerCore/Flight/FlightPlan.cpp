/*
 * Derives what other flight code needs from a plan and stores it: routeName and duration read the
 * two airports and dates, calculationPreferences lays the plan's prayer settings over the app's,
 * and toJSON and fromJSON write and read all eleven fields, nesting each airport's own record.
 */
#include "PrayerCore/Flight/FlightPlan.hpp"

namespace PrayerCore {

namespace {

std::string pathOf(const std::string& path, const char* key)
{
    return path.empty() ? std::string(key) : path + "." + key;
}

} // namespace

std::string FlightPlan::routeName() const
{
    // For airports DXB and KUL this gives "DXB → KUL"; the arrow is UTF-8 text.
    return departureAirport.code + " → " + arrivalAirport.code;
}

double FlightPlan::duration() const
{
    // Negative when the arrival lies before the departure; nothing here checks the order.
    return arrival - departure;
}

// Keeps everything else of `base`, such as the language and the 24-hour setting, and replaces only
// the six calculation settings.
AppPreferences FlightPlan::calculationPreferences(const AppPreferences& base) const
{
    AppPreferences preferences = base;
    preferences.profile = profile;
    preferences.asr = asr;
    preferences.fajrAngle = fajrAngle;
    preferences.ishaAngle = ishaAngle;
    preferences.ramadanIshaExtension = ramadanIshaExtension;
    preferences.hijriMethod = hijriMethod;
    // With the adjustments cleared, offsets set for the base never shift the times computed for
    // this plan.
    preferences.adjustments.clear();
    return preferences;
}

JSON FlightPlan::toJSON(const std::string& path) const
{
    JSON json = JSON::object();
    json["id"] = JSONWrite::uuid(id);
    json["departureAirport"] = departureAirport.toJSON(pathOf(path, "departureAirport"));
    json["arrivalAirport"] = arrivalAirport.toJSON(pathOf(path, "arrivalAirport"));
    json["departure"] = JSONWrite::date(departure, pathOf(path, "departure"));
    json["arrival"] = JSONWrite::date(arrival, pathOf(path, "arrival"));
    json["profile"] = JSONWrite::enumeration(profile);
    json["asr"] = JSONWrite::enumeration(asr);
    json["fajrAngle"] = JSONWrite::number(fajrAngle, pathOf(path, "fajrAngle"));
    json["ishaAngle"] = JSONWrite::number(ishaAngle, pathOf(path, "ishaAngle"));
    json["ramadanIshaExtension"] = ramadanIshaExtension;
    json["hijriMethod"] = JSONWrite::enumeration(hijriMethod);
    return json;
}

FlightPlan FlightPlan::fromJSON(const JSON& json, const std::string& path)
{
    // The seven keys read before the optional ones are required; a missing one fails the whole
    // plan with JSONDecodingError.
    const JSONObjectReader reader(json, path);
    FlightPlan plan;
    plan.id = reader.uuid("id");
    plan.departureAirport = FlightAirport::fromJSON(reader.value("departureAirport"), reader.pathOf("departureAirport"));
    plan.arrivalAirport = FlightAirport::fromJSON(reader.value("arrivalAirport"), reader.pathOf("arrivalAirport"));
    plan.departure = reader.date("departure");
    plan.arrival = reader.date("arrival");
    plan.profile = reader.enumeration<CalculationProfile>("profile");
    plan.asr = reader.enumeration<AsrConvention>("asr");
    // Plans stored by earlier releases may lack these four settings; they read as the defaults.
    if (const JSON* value = reader.optionalValue("fajrAngle")) {
        // A key that is present but of the wrong type still fails; only its absence keeps the
        // default.
        plan.fajrAngle = JSONRead::number(*value, reader.pathOf("fajrAngle"));
    }
    if (const JSON* value = reader.optionalValue("ishaAngle")) {
        plan.ishaAngle = JSONRead::number(*value, reader.pathOf("ishaAngle"));
    }
    if (const JSON* value = reader.optionalValue("ramadanIshaExtension")) {
        plan.ramadanIshaExtension = JSONRead::boolean(*value, reader.pathOf("ramadanIshaExtension"));
    }
    if (const JSON* value = reader.optionalValue("hijriMethod")) {
        plan.hijriMethod = JSONRead::enumeration<HijriMethod>(*value, reader.pathOf("hijriMethod"));
    }
    return plan;
}

} // namespace PrayerCore
