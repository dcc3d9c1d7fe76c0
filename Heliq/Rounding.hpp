/*
 * Names how each final time is rounded to the minute and gives each case a string raw value.
 * Strings are read back through detail::caseWithRawValue together with allCases.
 */
#pragma once

#include "Heliq/Enumeration.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace Heliq {

// How each final time is rounded to the minute.
enum class Rounding { nearest, up, none };

constexpr std::string_view rawValue(Rounding value)
{
    switch (value) {
    case Rounding::nearest: return "nearest";
    case Rounding::up: return "up";
    case Rounding::none: return "none";
    }
    // Reached only for a value outside the three cases.
    return {};
}

template <>
constexpr auto allCases<Rounding>()
{
    return std::array{Rounding::nearest, Rounding::up, Rounding::none};
}

template <>
inline std::optional<Rounding> fromRawValue<Rounding>(std::string_view text)
{
    return detail::caseWithRawValue<Rounding>(text);
}

} // namespace Heliq
