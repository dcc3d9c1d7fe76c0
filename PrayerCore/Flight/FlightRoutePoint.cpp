/*
 * Turns one route sample into a JSON object and back. Each number is written with a dotted path,
 * so an encoding error names the field that failed. Reading goes through one JSONObjectReader,
 * which requires every key.
 */
#include "PrayerCore/Flight/FlightRoutePoint.hpp"

namespace PrayerCore {

namespace {

std::string pathOf(const std::string& path, const char* key)
{
    // Example: an empty path gives "date"; the path "route" gives "route.date".
    return path.empty() ? std::string(key) : path + "." + key;
}

} // namespace

JSON FlightRoutePoint::toJSON(const std::string& path) const
{
    JSON json = JSON::object();
    json["date"] = JSONWrite::date(date, pathOf(path, "date"));
    json["latitude"] = JSONWrite::number(latitude, pathOf(path, "latitude"));
    json["longitude"] = JSONWrite::number(longitude, pathOf(path, "longitude"));
    json["solarAltitude"] = JSONWrite::number(solarAltitude, pathOf(path, "solarAltitude"));
    // The phase is written as its enumeration value and takes no path.
    json["lightPhase"] = JSONWrite::enumeration(lightPhase);
    return json;
}

FlightRoutePoint FlightRoutePoint::fromJSON(const JSON& json, const std::string& path)
{
    const JSONObjectReader reader(json, path);
    FlightRoutePoint point;
    point.date = reader.date("date");
    point.latitude = reader.number("latitude");
    point.longitude = reader.number("longitude");
    point.solarAltitude = reader.number("solarAltitude");
    point.lightPhase = reader.enumeration<FlightLightPhase>("lightPhase");
    return point;
}

} // namespace PrayerCore
