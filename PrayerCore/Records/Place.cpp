/*
 * Checks and converts Place records: validity tests the name for Unicode white space read byte by
 * byte as UTF-8, the zone falls back to GMT, the presets are built once, and JSON goes through the
 * strict readers and writers of JSONCoding.
 */
#include "PrayerCore/Records/Place.hpp"

#include <cmath>

namespace PrayerCore {

namespace {

// White space and line breaks as Unicode counts them, for trimming a name. Names are UTF-8.
bool isWhiteSpaceAt(const std::string& text, std::size_t index, std::size_t& length)
{
    // Requires index < text.size(); only the first byte is read unchecked, and the continuation
    // bytes are checked against the text's end.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(index);
    if (first == ' ' || (first >= 0x09 && first <= 0x0D)) {
        length = 1;
        return true;
    }
    const auto isContinuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    std::uint32_t codePoint = 0;
    // 0xC2 leads the two-byte sequences for U+0080 to U+00BF, so the second byte is the code point
    // itself: C2 A0 gives 0xA0.
    if (first == 0xC2 && isContinuation(index + 1)) {
        codePoint = byte(index + 1);
        length = 2;
    } else if ((first == 0xE1 || first == 0xE2 || first == 0xE3) && isContinuation(index + 1)
               && isContinuation(index + 2)) {
        // E2 80 A8 decodes to (2 << 12) | (0 << 6) | 0x28 = 0x2028; no other lead byte can start a
        // code point in the list below.
        codePoint = (std::uint32_t(first & 0x0F) << 12) | (std::uint32_t(byte(index + 1) & 0x3F) << 6)
            | std::uint32_t(byte(index + 2) & 0x3F);
        length = 3;
    } else {
        return false;
    }
    switch (codePoint) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return codePoint >= 0x2000 && codePoint <= 0x200A;
    }
}

bool isBlank(const std::string& text)
{
    // An empty text counts as blank, so an empty name makes isValid false.
    std::size_t index = 0;
    while (index < text.size()) {
        std::size_t length = 0;
        if (!isWhiteSpaceAt(text, index, length)) {
            return false;
        }
        index += length;
    }
    return true;
}

} // namespace

bool Place::isValid() const
{
    return !isBlank(name) && std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0
        && std::fabs(longitude) <= 180.0 && platform::TimeZone::isKnown(timeZoneID);
}

platform::TimeZone Place::timeZone() const
{
    if (auto zone = platform::TimeZone::named(timeZoneID)) {
        return *zone;
    }
    return platform::TimeZone::gmt();
}

const Place& Place::jakarta()
{
    static const Place place { UUID::random(), "Jakarta", -6.2088, 106.8456, "Asia/Jakarta" };
    return place;
}

const Place& Place::makkah()
{
    static const Place place { UUID::random(), "Makkah", 21.4225, 39.8262, "Asia/Riyadh" };
    return place;
}

JSON Place::toJSON(const std::string& path) const
{
    // An empty path names keys bare ("latitude"); a path "p" gives "p.latitude".
    const auto pathOf = [&](const char* key) { return path.empty() ? std::string(key) : path + "." + key; };
    JSON json = JSON::object();
    json["id"] = JSONWrite::uuid(id);
    json["name"] = name;
    json["latitude"] = JSONWrite::number(latitude, pathOf("latitude"));
    json["longitude"] = JSONWrite::number(longitude, pathOf("longitude"));
    json["timeZoneID"] = timeZoneID;
    return json;
}

Place Place::fromJSON(const JSON& json, const std::string& path)
{
    // Each read throws JSONDecodingError at the first missing or mistyped key; the ranges are not
    // checked here, which is isValid's job.
    const JSONObjectReader reader(json, path);
    Place place;
    place.id = reader.uuid("id");
    place.name = reader.string("name");
    place.latitude = reader.number("latitude");
    place.longitude = reader.number("longitude");
    place.timeZoneID = reader.string("timeZoneID");
    return place;
}

} // namespace PrayerCore
