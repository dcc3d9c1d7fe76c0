/*
 * Encodes the library's parameter types and enumerations to nlohmann JSON and decodes them back.
 * Readers descend with a dotted coding path such as "adjustments.fajr". They check each type and
 * throw JSONDecodingError at the first problem, with kind typeMismatch, keyNotFound or
 * dataCorrupted. Every from_json assigns only after the whole value is read, so a failure leaves
 * the target untouched. Writers store enumerations by raw value, refuse non-finite numbers with
 * JSONEncodingError, and leave out maghribAngle and highLatitudeRule when absent. Readers treat a
 * missing key and a null alike for those two fields.
 */
#include "Heliq/JSON/HeliqJSON.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

namespace Heliq {

// A non-empty path becomes a message prefix, as in "adjustments.fajr: expected a number but found
// string". The base is built before the members, so codingPath is read there before it is moved
// into codingPath_.
JSONDecodingError::JSONDecodingError(Kind kind, std::string codingPath, const std::string& message)
    : std::runtime_error(codingPath.empty() ? message : codingPath + ": " + message)
    , kind_(kind)
    , codingPath_(std::move(codingPath))
{
}

namespace {

std::string join(const std::string& path, std::string_view key)
{
    // At the root the path is empty, so the first key stands alone, without a leading dot.
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// Marked noreturn so readers such as readInteger can end on this call without a return value.
[[noreturn]] void mismatch(const JSON& json, const std::string& path, std::string_view expected)
{
    throw JSONDecodingError(JSONDecodingError::typeMismatch, path,
                            "expected " + std::string(expected) + " but found " + json.type_name());
}

// Callers use this only for its check and ignore the returned reference.
const JSON& object(const JSON& json, const std::string& path)
{
    if (!json.is_object()) {
        mismatch(json, path, "an object");
    }
    return json;
}

// A key holding null is still found here. The read that follows then reports a type mismatch, not
// a missing key.
const JSON& member(const JSON& object, std::string_view key, const std::string& path)
{
    const auto it = object.find(key);
    if (it == object.end()) {
        throw JSONDecodingError(JSONDecodingError::keyNotFound, path,
                                "no value for the key \"" + std::string(key) + "\"");
    }
    return *it;
}

// The value under `key`, or nullptr when the key is missing or holds null.
const JSON* optionalMember(const JSON& object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

// Integer and unsigned JSON numbers are accepted too, read as doubles.
double readNumber(const JSON& json, const std::string& path)
{
    if (!json.is_number()) {
        mismatch(json, path, "a number");
    }
    return json.get<double>();
}

// An integer, or a float holding an exact 64-bit integer (10.0 reads as 10, 10.5 fails).
std::int64_t readInteger(const JSON& json, const std::string& path)
{
    // nlohmann counts unsigned numbers as integers too, so they are excluded here and
    // range-checked below.
    if (json.is_number_integer() && !json.is_number_unsigned()) {
        return json.get<std::int64_t>();
    }
    if (json.is_number_unsigned()) {
        const auto value = json.get<std::uint64_t>();
        // Values from 2^63 up do not fit a signed 64-bit integer and are refused, not wrapped.
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(value);
        }
        throw JSONDecodingError(JSONDecodingError::dataCorrupted, path, "the number does not fit a 64-bit integer");
    }
    if (json.is_number_float()) {
        const double value = json.get<double>();
        // 2^63 is the first float past the 64-bit range.
        if (value == std::trunc(value) && value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
            return static_cast<std::int64_t>(value);
        }
        throw JSONDecodingError(JSONDecodingError::dataCorrupted, path, "the number is not a 64-bit integer");
    }
    // Strings, booleans, null, arrays and objects all end here.
    mismatch(json, path, "an integer");
}

std::string_view readText(const JSON& json, const std::string& path)
{
    if (!json.is_string()) {
        mismatch(json, path, "a string");
    }
    // The view points into the JSON's own string. It is valid only while `json` lives, so callers
    // use it at once.
    return json.get_ref<const JSON::string_t&>();
}

template <class T>
T readEnumeration(const JSON& json, const std::string& path)
{
    const std::string_view text = readText(json, path);
    if (const auto value = fromRawValue<T>(text)) {
        return *value;
    }
    // The text is copied into the message before the throw, since the view dies with the JSON.
    throw JSONDecodingError(JSONDecodingError::dataCorrupted, path,
                            "\"" + std::string(text) + "\" is not one of the allowed values");
}

// Madhab's raw value is an integer. The string "0" is a type mismatch, while 1.0 is accepted
// through readInteger.
Madhab readMadhab(const JSON& json, const std::string& path)
{
    const std::int64_t raw = readInteger(json, path);
    if (const auto value = fromRawValue<Madhab>(raw)) {
        return *value;
    }
    throw JSONDecodingError(JSONDecodingError::dataCorrupted, path,
                            std::to_string(raw) + " is not one of the allowed values");
}

// Refuses NaN and infinities before they enter the object, so what is written always reads back as
// a number.
JSON number(double value)
{
    if (!std::isfinite(value)) {
        throw JSONEncodingError("a float that is infinite or not a number has no JSON form");
    }
    return JSON(value);
}

// Reads latitude before longitude, so when both are missing the error names latitude. Keys other
// than these two are ignored.
Coordinates readCoordinates(const JSON& json, const std::string& path)
{
    object(json, path);
    Coordinates value;
    value.latitude = readNumber(member(json, "latitude", path), join(path, "latitude"));
    value.longitude = readNumber(member(json, "longitude", path), join(path, "longitude"));
    return value;
}

// All six keys are required. A failure names the full path, for example "adjustments.asr".
PrayerAdjustments readAdjustments(const JSON& json, const std::string& path)
{
    object(json, path);
    const auto field = [&](std::string_view key) { return readInteger(member(json, key, path), join(path, key)); };
    PrayerAdjustments value;
    value.fajr = field("fajr");
    value.sunrise = field("sunrise");
    value.dhuhr = field("dhuhr");
    value.asr = field("asr");
    value.maghrib = field("maghrib");
    value.isha = field("isha");
    return value;
}

// Every field is required except maghribAngle and highLatitudeRule, which may be missing or null.
// The fields are read in the order written below, so that order decides which error is reported
// first.
CalculationParameters readParameters(const JSON& json, const std::string& path)
{
    object(json, path);
    const auto at = [&](std::string_view key) -> const JSON& { return member(json, key, path); };
    const auto pathOf = [&](std::string_view key) { return join(path, key); };
    CalculationParameters value;
    value.method = readEnumeration<CalculationMethod>(at("method"), pathOf("method"));
    value.fajrAngle = readNumber(at("fajrAngle"), pathOf("fajrAngle"));
    value.maghribAngle.reset();
    if (const JSON* maghribAngle = optionalMember(json, "maghribAngle")) {
        value.maghribAngle = readNumber(*maghribAngle, pathOf("maghribAngle"));
    }
    value.ishaAngle = readNumber(at("ishaAngle"), pathOf("ishaAngle"));
    value.ishaInterval = readInteger(at("ishaInterval"), pathOf("ishaInterval"));
    // Read as an integer, unlike the other enumerations, which are text.
    value.madhab = readMadhab(at("madhab"), pathOf("madhab"));
    value.highLatitudeRule.reset();
    if (const JSON* rule = optionalMember(json, "highLatitudeRule")) {
        value.highLatitudeRule = readEnumeration<HighLatitudeRule>(*rule, pathOf("highLatitudeRule"));
    }
    value.adjustments = readAdjustments(at("adjustments"), pathOf("adjustments"));
    value.rounding = readEnumeration<Rounding>(at("rounding"), pathOf("rounding"));
    value.shafaq = readEnumeration<Shafaq>(at("shafaq"), pathOf("shafaq"));
    value.methodAdjustments = readAdjustments(at("methodAdjustments"), pathOf("methodAdjustments"));
    return value;
}

} // namespace

// The writers build a local object and move it into place at the end: nlohmann calls to_json from
// inside a constructor, so a throw while filling `json` itself would leak what was already built.
void to_json(JSON& json, const Coordinates& value)
{
    JSON object = JSON::object();
    object["latitude"] = number(value.latitude);
    object["longitude"] = number(value.longitude);
    json = std::move(object);
}

// The root path is empty, so top-level errors carry no prefix.
void from_json(const JSON& json, Coordinates& value) { value = readCoordinates(json, {}); }

void to_json(JSON& json, const PrayerAdjustments& value)
{
    JSON object = JSON::object();
    // Integers need no finiteness check, unlike the doubles.
    object["fajr"] = value.fajr;
    object["sunrise"] = value.sunrise;
    object["dhuhr"] = value.dhuhr;
    object["asr"] = value.asr;
    object["maghrib"] = value.maghrib;
    object["isha"] = value.isha;
    json = std::move(object);
}

void from_json(const JSON& json, PrayerAdjustments& value) { value = readAdjustments(json, {}); }

void to_json(JSON& json, const CalculationParameters& value)
{
    JSON object = JSON::object();
    // Enumerations go through their to_json overloads below, as their raw values.
    object["method"] = value.method;
    object["fajrAngle"] = number(value.fajrAngle);
    // Left out when absent. The reader maps a missing key back to absent, so the round trip
    // restores the same record.
    if (value.maghribAngle) {
        object["maghribAngle"] = number(*value.maghribAngle);
    }
    object["ishaAngle"] = number(value.ishaAngle);
    object["ishaInterval"] = value.ishaInterval;
    object["madhab"] = value.madhab;
    if (value.highLatitudeRule) {
        object["highLatitudeRule"] = *value.highLatitudeRule;
    }
    object["adjustments"] = value.adjustments;
    object["rounding"] = value.rounding;
    object["shafaq"] = value.shafaq;
    object["methodAdjustments"] = value.methodAdjustments;
    json = std::move(object);
}

void from_json(const JSON& json, CalculationParameters& value) { value = readParameters(json, {}); }

// Copied into a std::string, since rawValue returns a view.
void to_json(JSON& json, CalculationMethod value) { json = std::string(rawValue(value)); }
void from_json(const JSON& json, CalculationMethod& value) { value = readEnumeration<CalculationMethod>(json, {}); }
// Madhab's raw value is an integer, so it is written as a JSON number.
void to_json(JSON& json, Madhab value) { json = rawValue(value); }
void from_json(const JSON& json, Madhab& value) { value = readMadhab(json, {}); }
void to_json(JSON& json, Rounding value) { json = std::string(rawValue(value)); }
void from_json(const JSON& json, Rounding& value) { value = readEnumeration<Rounding>(json, {}); }
void to_json(JSON& json, Shafaq value) { json = std::string(rawValue(value)); }
void from_json(const JSON& json, Shafaq& value) { value = readEnumeration<Shafaq>(json, {}); }
void to_json(JSON& json, HighLatitudeRule value) { json = std::string(rawValue(value)); }
void from_json(const JSON& json, HighLatitudeRule& value) { value = readEnumeration<HighLatitudeRule>(json, {}); }

} // namespace Heliq
