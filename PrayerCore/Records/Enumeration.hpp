#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace PrayerCore {

// Every enumeration of the core library follows one pattern: `rawValue(x)` gives the text used in JSON
// and stored records, `allCases<T>()` lists the cases in declaration order, and `fromRawValue<T>(text)`
// finds the case whose raw value is exactly `text` (case-sensitive), or nothing.
// Each enumeration header declares its own specialisation of `allCases` and an overload of `rawValue`.
template <typename T>
const std::vector<T>& allCases();

template <typename T>
std::optional<T> fromRawValue(std::string_view text)
{
    for (T value : allCases<T>()) {
        if (rawValue(value) == text) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace PrayerCore
