#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "Heliq/JSON/HeliqJSON.hpp"
#include "PrayerCore/Records/Enumeration.hpp"
#include "PrayerCore/Records/UUID.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace PrayerCore {

// Records are written with keys in the order their fields are declared, so the writer and the reader
// both work on ordered JSON values.
using JSON = nlohmann::ordered_json;

// The errors of every strict JSON reader and writer are the astronomy library's, so that a record
// holding calculation parameters reports one kind of error whichever part of it is at fault: a key is
// missing, a value has the wrong JSON type, or a text is not one the field allows (`codingPath` names
// the value, "savedPlaces[1].name"); writing fails only for a float JSON cannot hold, which would
// otherwise turn into null and make the record unreadable.
using Heliq::JSONDecodingError;
using Heliq::JSONEncodingError;

// Strict readers of single values. `path` names the value in error messages.
namespace JSONRead {

std::string string(const JSON& value, const std::string& path);
bool boolean(const JSON& value, const std::string& path);
// Any JSON number.
double number(const JSON& value, const std::string& path);
// An integer, or a float with an exact 64-bit integer value (10.0 reads as 10, 10.5 fails).
std::int64_t integer(const JSON& value, const std::string& path);
// The value itself when it is an array.
const JSON& array(const JSON& value, const std::string& path);
// The canonical UUID text, either case.
UUID uuid(const JSON& value, const std::string& path);
// An instant as seconds since 2001-01-01 00:00:00 UTC.
Heliq::Date date(const JSON& value, const std::string& path);

// A raw text of the enumeration T.
template <typename T>
T enumeration(const JSON& value, const std::string& path)
{
    const std::string text = string(value, path);
    if (auto result = fromRawValue<T>(text)) {
        return *result;
    }
    throw JSONDecodingError(JSONDecodingError::dataCorrupted, path, "\"" + text + "\" is not an allowed value");
}

} // namespace JSONRead

// Strict access to the keys of one JSON object; constructing it fails when the value is not an object.
// Keys the reader does not ask for are ignored.
class JSONObjectReader {
public:
    JSONObjectReader(const JSON& value, std::string path);

    // The value under `key`; fails when the key is missing.
    const JSON& value(std::string_view key) const;
    // The value under `key`, or nullptr when the key is missing or holds null.
    const JSON* optionalValue(std::string_view key) const;
    // The coding path of the value under `key`.
    std::string pathOf(std::string_view key) const;

    std::string string(std::string_view key) const { return JSONRead::string(value(key), pathOf(key)); }
    bool boolean(std::string_view key) const { return JSONRead::boolean(value(key), pathOf(key)); }
    const JSON& array(std::string_view key) const { return JSONRead::array(value(key), pathOf(key)); }
    double number(std::string_view key) const { return JSONRead::number(value(key), pathOf(key)); }
    std::int64_t integer(std::string_view key) const { return JSONRead::integer(value(key), pathOf(key)); }
    UUID uuid(std::string_view key) const { return JSONRead::uuid(value(key), pathOf(key)); }
    Heliq::Date date(std::string_view key) const { return JSONRead::date(value(key), pathOf(key)); }
    template <typename T>
    T enumeration(std::string_view key) const
    {
        return JSONRead::enumeration<T>(value(key), pathOf(key));
    }

private:
    const JSON& object_;
    std::string path_;
};

// Writers of values that need more than nlohmann's defaults.
namespace JSONWrite {

// A finite float; fails for infinity and not-a-number.
JSON number(double value, const std::string& path);
JSON uuid(const UUID& value);
JSON date(Heliq::Date value, const std::string& path);
template <typename T>
JSON enumeration(T value)
{
    return JSON(std::string(rawValue(value)));
}

} // namespace JSONWrite

} // namespace PrayerCore
