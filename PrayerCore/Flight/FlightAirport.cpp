/*
 * Checks, derives and encodes one catalogue airport: isValid combines the code rule with the
 * validity of the place that place() builds, and toJSON and fromJSON write and read the seven
 * fields under their keys, with paths from pathOf naming the failing field in errors.
 */
#include "PrayerCore/Flight/FlightAirport.hpp"

#include <algorithm>

namespace PrayerCore {

namespace {

// Compares single bytes, so lower case ("jfk"), two letters ("JF") and any byte of a multi-byte
// UTF-8 letter all fail.
bool isAirportCode(const std::string& code)
{
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// ("", "latitude") gives "latitude"; ("arrivalAirport", "latitude") gives
// "arrivalAirport.latitude".
std::string pathOf(const std::string& path, const char* key)
{
    return path.empty() ? std::string(key) : path + "." + key;
}

} // namespace

bool FlightAirport::isValid() const
{
    return isAirportCode(code) && place().isValid();
}

Place FlightAirport::place() const
{
    // Bytes 6 and 8 carry the version-4 and variant bits, so the identifier has the usual form
    // while staying a pure function of the code. A shorter code is padded with zero bytes.
    UUID::Bytes bytes {};
    bytes[6] = 0x40;
    bytes[8] = 0x80;
    for (std::size_t i = 0; i < 3 && i < code.size(); ++i) {
        bytes[13 + i] = static_cast<std::uint8_t>(code[i]);
    }
    return Place {UUID(bytes), code + " · " + name, latitude, longitude, timeZoneID};
}

JSON FlightAirport::toJSON(const std::string& path) const
{
    JSON json = JSON::object();
    json["code"] = code;
    json["name"] = name;
    json["city"] = city;
    json["country"] = country;
    json["latitude"] = JSONWrite::number(latitude, pathOf(path, "latitude"));
    json["longitude"] = JSONWrite::number(longitude, pathOf(path, "longitude"));
    json["timeZoneID"] = timeZoneID;
    return json;
}

// Checks only that the keys are present and of the right type; nothing here calls isValid, so a
// decoded airport may still be invalid.
FlightAirport FlightAirport::fromJSON(const JSON& json, const std::string& path)
{
    const JSONObjectReader reader(json, path);
    FlightAirport airport;
    airport.code = reader.string("code");
    airport.name = reader.string("name");
    airport.city = reader.string("city");
    airport.country = reader.string("country");
    airport.latitude = reader.number("latitude");
    airport.longitude = reader.number("longitude");
    airport.timeZoneID = reader.string("timeZoneID");
    return airport;
}

} // namespace PrayerCore
