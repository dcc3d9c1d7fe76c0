#pragma once

#include "Heliq/DateUtilities/Date.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class PropertyListValue;

using PropertyListData = std::vector<std::uint8_t>;
using PropertyListArray = std::vector<PropertyListValue>;
using PropertyListDictionary = std::map<std::string, PropertyListValue, std::less<>>;

// The kinds a stored value can have. A value keeps its kind through a save and a load: data stays data
// even when its bytes happen to be text, and an integer never comes back as a real.
enum class PropertyListKind { data, string, integer, real, boolean, date, array, dictionary };

// One property-list value. Built through the named factories so that a literal never picks a kind by
// accident (a `"text"` would otherwise convert to a boolean, a `5` would be ambiguous).
class PropertyListValue {
public:
    static PropertyListValue data(PropertyListData bytes) { return PropertyListValue(std::move(bytes)); }
    static PropertyListValue data(std::string_view bytes)
    {
        return PropertyListValue(PropertyListData(bytes.begin(), bytes.end()));
    }
    static PropertyListValue string(std::string text) { return PropertyListValue(std::move(text)); }
    static PropertyListValue integer(std::int64_t number) { return PropertyListValue(number); }
    static PropertyListValue real(double number) { return PropertyListValue(number); }
    static PropertyListValue boolean(bool flag) { return PropertyListValue(flag); }
    static PropertyListValue date(Heliq::Date instant) { return PropertyListValue(instant); }
    static PropertyListValue array(PropertyListArray items) { return PropertyListValue(std::move(items)); }
    static PropertyListValue dictionary(PropertyListDictionary entries)
    {
        return PropertyListValue(std::move(entries));
    }

    PropertyListKind kind() const { return static_cast<PropertyListKind>(storage_.index()); }

    // The content when the value has that kind, otherwise null.
    const PropertyListData* asData() const { return std::get_if<PropertyListData>(&storage_); }
    const std::string* asString() const { return std::get_if<std::string>(&storage_); }
    const std::int64_t* asInteger() const { return std::get_if<std::int64_t>(&storage_); }
    const double* asReal() const { return std::get_if<double>(&storage_); }
    const bool* asBoolean() const { return std::get_if<bool>(&storage_); }
    const Heliq::Date* asDate() const { return std::get_if<Heliq::Date>(&storage_); }
    const PropertyListArray* asArray() const { return std::get_if<PropertyListArray>(&storage_); }
    const PropertyListDictionary* asDictionary() const { return std::get_if<PropertyListDictionary>(&storage_); }

    // Same kind and same content (reals compare as doubles, so a NaN equals nothing).
    bool operator==(const PropertyListValue& other) const { return storage_ == other.storage_; }

private:
    // The alternatives are in the order of PropertyListKind.
    using Storage = std::variant<PropertyListData, std::string, std::int64_t, double, bool, Heliq::Date,
                                 PropertyListArray, PropertyListDictionary>;

    template <typename T>
    explicit PropertyListValue(T content) : storage_(std::in_place_type<T>, std::move(content)) {}

    Storage storage_;
};

} // namespace platform
