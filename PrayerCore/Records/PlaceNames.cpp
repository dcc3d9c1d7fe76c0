#include "PrayerCore/Records/PlaceNames.hpp"

#include "platform/text/UTF8.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace PrayerCore::PlaceNames {

namespace {

// Characters of the Unicode category Cf (format): they change no glyph, so two names that differ only
// by them read the same.
bool isFormatCharacter(char32_t c)
{
    return u_charType(static_cast<UChar32>(c)) == U_FORMAT_CHAR;
}

// The text as it reads: format characters left out. Malformed bytes stay, so they still count.
std::string asRead(const std::string& text)
{
    std::string visible;
    visible.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const platform::utf8::DecodedScalar scalar = platform::utf8::decode(text, i);
        if (!scalar.valid || !isFormatCharacter(scalar.value)) {
            visible.append(text, i, scalar.length);
        }
        i += scalar.length;
    }
    return visible;
}

// Fixed decimals with a full stop whatever the user's locale, as the system location's coordinates are shown.
std::string coordinates(const Place& place, int decimals)
{
    const auto number = [&](double value) {
        char buffer[400];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
        return std::string(buffer, result.ptr);
    };
    return number(place.latitude) + ", " + number(place.longitude);
}

} // namespace

bool isSamePlace(const Place& saved, const Place& candidate)
{
    // Written so that a NaN difference never counts as close.
    return std::fabs(saved.latitude - candidate.latitude) < 0.0001
        && std::fabs(saved.longitude - candidate.longitude) < 0.0001 && saved.timeZoneID == candidate.timeZoneID;
}

std::string ShownName::text() const
{
    return name + distinction();
}

std::string ShownName::distinction() const
{
    return coordinates ? " · " + *coordinates : std::string();
}

std::string ShownName::spoken() const
{
    return coordinates ? name + ", " + *coordinates : name;
}

std::vector<ShownName> readApart(const std::vector<Place>& places, const std::vector<std::string>& labels)
{
    const std::size_t count = std::min(places.size(), labels.size());
    std::vector<std::string> read;
    std::vector<std::string> twoDecimals;
    for (std::size_t i = 0; i < count; ++i) {
        read.push_back(asRead(labels[i]));
        twoDecimals.push_back(coordinates(places[i], 2));
    }
    // Whether another place whose label reads the same also matches `alike`.
    const auto another = [&](std::size_t i, auto alike) {
        for (std::size_t j = 0; j < count; ++j) {
            if (j != i && read[j] == read[i] && !isSamePlace(places[j], places[i]) && alike(j)) {
                return true;
            }
        }
        return false;
    };
    std::vector<ShownName> shown;
    for (std::size_t i = 0; i < count; ++i) {
        ShownName name {labels[i], std::nullopt};
        if (another(i, [](std::size_t) { return true; })) {
            // Closer than a hundredth of a degree, four decimals: closer than that they are one place.
            const bool coincide = another(i, [&](std::size_t j) { return twoDecimals[j] == twoDecimals[i]; });
            name.coordinates = coincide ? coordinates(places[i], 4) : twoDecimals[i];
        }
        shown.push_back(std::move(name));
    }
    return shown;
}

ShownName shown(const Place& place, const std::vector<Place>& others)
{
    std::vector<Place> places {place};
    for (const Place& other : others) {
        if (isSamePlace(other, place)) {
            // Within a ten-thousandth the two may still round apart; this one reads as the entry it stands for.
            places.front().latitude = other.latitude;
            places.front().longitude = other.longitude;
            break;
        }
    }
    places.insert(places.end(), others.begin(), others.end());
    std::vector<std::string> names;
    for (const Place& each : places) {
        names.push_back(each.name);
    }
    return readApart(places, names).front();
}

ShownName shown(const Place& place, const AppPreferences& preferences)
{
    std::vector<Place> kept = preferences.savedPlaces;
    if (preferences.manualPlace) {
        kept.push_back(*preferences.manualPlace);
    }
    return shown(place, kept);
}

} // namespace PrayerCore::PlaceNames
