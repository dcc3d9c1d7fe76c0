/*
 * Typed reads and writes of JSON values, failing with errors that name the path of the offending
 * value. JSONRead functions check a value's type and throw JSONDecodingError: typeMismatch for a
 * wrong type, dataCorrupted when the type fits but the content does not. JSONObjectReader checks
 * at construction that it wraps an object and builds dotted paths for its keys. JSONWrite refuses
 * non-finite numbers with JSONEncodingError. Dates are stored in both directions as seconds since
 * the reference date.
 */
#include "PrayerCore/Records/JSONCoding.hpp"

#include <cmath>
#include <limits>

namespace PrayerCore {

namespace {

// The three number kinds all report "a number", giving messages like "expected a string but found
// a number".
std::string describeType(const JSON& value)
{
    switch (value.type()) {
    case JSON::value_t::null: return "null";
    case JSON::value_t::object: return "an object";
    case JSON::value_t::array: return "an array";
    case JSON::value_t::string: return "a string";
    case JSON::value_t::boolean: return "a boolean";
    case JSON::value_t::number_integer:
    case JSON::value_t::number_unsigned:
    case JSON::value_t::number_float: return "a number";
    case JSON::value_t::binary: return "binary data";
    case JSON::value_t::discarded: return "nothing";
    }
    return "an unknown value";
}

// Marked noreturn so that callers such as integer can end on this call without a return statement.
[[noreturn]] void mismatch(const JSON& value, const std::string& path, const char* expected)
{
    throw JSONDecodingError(JSONDecodingError::typeMismatch, path,
                            std::string("expected ") + expected + " but found " + describeType(value));
}

} // namespace

namespace JSONRead {

std::string string(const JSON& value, const std::string& path)
{
    if (!value.is_string()) {
        mismatch(value, path, "a string");
    }
    return value.get_ref<const std::string&>();
}

bool boolean(const JSON& value, const std::string& path)
{
    if (!value.is_boolean()) {
        mismatch(value, path, "a boolean");
    }
    return value.get<bool>();
}

double number(const JSON& value, const std::string& path)
{
    if (!value.is_number()) {
        mismatch(value, path, "a number");
    }
    // Integer and float JSON numbers are both accepted and converted to double; integers beyond
    // 2^53 can lose precision.
    return value.get<double>();
}

std::int64_t integer(const JSON& value, const std::string& path)
{
    // For this JSON library, is_number_integer is also true for unsigned values. Unsigned values
    // are therefore excluded here and range-checked below.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        // Example: 9223372036854775807 is returned as is, while 9223372036854775808 throws
        // dataCorrupted.
        if (unsignedValue <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(unsignedValue);
        }
        throw JSONDecodingError(JSONDecodingError::dataCorrupted, path, "number does not fit a 64-bit integer");
    }
    if (value.is_number_float()) {
        const double floatValue = value.get<double>();
        // -2^63 is exact in a double; 2^63 is the first value beyond the range.
        constexpr double limit = 9223372036854775808.0;
        // Example: 3.0 gives 3, 3.5 fails the trunc test, -9223372036854775808.0 passes and 9.3e18
        // fails the upper bound.
        if (std::isfinite(floatValue) && std::trunc(floatValue) == floatValue && floatValue >= -limit
            && floatValue < limit) {
            return static_cast<std::int64_t>(floatValue);
        }
        throw JSONDecodingError(JSONDecodingError::dataCorrupted, path, "number is not a whole 64-bit integer");
    }
    // Strings, booleans, null, objects and arrays all end here with a type mismatch.
    mismatch(value, path, "an integer");
}

const JSON& array(const JSON& value, const std::string& path)
{
    if (!value.is_array()) {
        mismatch(value, path, "an array");
    }
    return value;
}

UUID uuid(const JSON& value, const std::string& path)
{
    // Reading through string first means a non-string throws typeMismatch, while a string that
    // does not parse throws dataCorrupted quoting the text.
    const std::string text = string(value, path);
    if (auto result = UUID::fromString(text)) {
        return *result;
    }
    throw JSONDecodingError(JSONDecodingError::dataCorrupted, path, "\"" + text + "\" is not a UUID");
}

Heliq::Date date(const JSON& value, const std::string& path)
{
    // A non-number throws, because the seconds are read through number with the same path.
    return Heliq::Date::sinceReferenceDate(number(value, path));
}

} // namespace JSONRead

JSONObjectReader::JSONObjectReader(const JSON& value, std::string path)
    : object_(value)
    , path_(std::move(path))
{
    // Checking in the constructor means every reader in use wraps an object, so the key lookups
    // below can search it directly.
    if (!value.is_object()) {
        mismatch(value, path_, "an object");
    }
}

const JSON& JSONObjectReader::value(std::string_view key) const
{
    auto found = object_.find(key);
    if (found == object_.end()) {
        throw JSONDecodingError(JSONDecodingError::keyNotFound, pathOf(key), "key is missing");
    }
    return *found;
}

const JSON* JSONObjectReader::optionalValue(std::string_view key) const
{
    auto found = object_.find(key);
    // Null counts as absent, so optional fields may be either left out or written as null.
    if (found == object_.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

std::string JSONObjectReader::pathOf(std::string_view key) const
{
    // Example: path "adjustments" with key "fajr" gives "adjustments.fajr", while an empty path
    // gives just "fajr".
    if (path_.empty()) {
        return std::string(key);
    }
    return path_ + "." + std::string(key);
}

namespace JSONWrite {

JSON number(double value, const std::string& path)
{
    // NaN and infinities have no JSON form, so they are refused here rather than written.
    if (!std::isfinite(value)) {
        throw JSONEncodingError(path + ": " + std::to_string(value) + " cannot be written as a JSON number");
    }
    return JSON(value);
}

JSON uuid(const UUID& value)
{
    return JSON(value.uuidString());
}

JSON date(Heliq::Date value, const std::string& path)
{
    // A date passes through number, so a non-finite date throws with the field's path.
    return number(value.secondsSinceReferenceDate(), path);
}

} // namespace JSONWrite

} // namespace PrayerCore
