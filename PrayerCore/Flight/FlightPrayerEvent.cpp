#include "PrayerCore/Flight/FlightPrayerEvent.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace PrayerCore {

namespace {

std::string pathOf(const std::string& path, const char* key)
{
    return path.empty() ? std::string(key) : path + "." + key;
}

// The shortest plain decimal text (no exponent) that reads back as exactly `value`, with ".0" added
// when it would otherwise have no fractional part: 30 gives "30.0", 30.5 gives "30.5".
std::string shortestDecimalText(double value)
{
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    }
    // The fixed format without a precision gives the shortest digits that round-trip, written
    // without an exponent. The longest texts (the subnormals) have about 330 characters.
    std::array<char, 512> buffer {};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc()) {
        return {};
    }
    std::string text(buffer.data(), result.ptr);
    if (text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

} // namespace

std::string FlightPrayerEvent::id() const
{
    return std::string(rawValue(prayer)) + "." + shortestDecimalText(date.secondsSince1970());
}

JSON FlightPrayerEvent::toJSON(const std::string& path) const
{
    JSON json = JSON::object();
    json["prayer"] = JSONWrite::enumeration(prayer);
    json["date"] = JSONWrite::date(date, pathOf(path, "date"));
    json["latitude"] = JSONWrite::number(latitude, pathOf(path, "latitude"));
    json["longitude"] = JSONWrite::number(longitude, pathOf(path, "longitude"));
    json["qiblaBearing"] = JSONWrite::number(qiblaBearing, pathOf(path, "qiblaBearing"));
    return json;
}

FlightPrayerEvent FlightPrayerEvent::fromJSON(const JSON& json, const std::string& path)
{
    const JSONObjectReader reader(json, path);
    FlightPrayerEvent event;
    event.prayer = reader.enumeration<Prayer>("prayer");
    event.date = reader.date("date");
    event.latitude = reader.number("latitude");
    event.longitude = reader.number("longitude");
    event.qiblaBearing = reader.number("qiblaBearing");
    return event;
}

} // namespace PrayerCore
