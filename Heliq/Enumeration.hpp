#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Heliq {

// Every enumeration of the library offers the same three entry points, specialised beside it:
//   rawValue(x)               its raw value (text, or an integer for Madhab),
//   fromRawValue<T>(raw)      the case with that raw value, absent for anything else,
//   allCases<T>()             every case in declaration order, as a constexpr std::array.
template <class T>
std::optional<T> fromRawValue(std::string_view text);

template <class T>
std::optional<T> fromRawValue(std::int64_t value);

template <class T>
constexpr auto allCases();

namespace detail {

// The case of T whose text raw value is `text`, found by comparing with every case.
template <class T>
constexpr std::optional<T> caseWithRawValue(std::string_view text)
{
    for (T value : allCases<T>()) {
        if (rawValue(value) == text) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace detail

} // namespace Heliq
