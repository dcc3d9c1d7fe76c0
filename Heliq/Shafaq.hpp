/*
 * Names the twilight that the seasonal Isha follows and gives each case a string raw value.
 * Strings are read back through detail::caseWithRawValue together with allCases.
 */
#pragma once

#include "Heliq/Enumeration.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace Heliq {

// Which twilight the seasonal Isha of the Moonsighting Committee method follows.
enum class Shafaq { general, ahmer, abyad };

constexpr std::string_view rawValue(Shafaq value)
{
    switch (value) {
    case Shafaq::general: return "general";
    case Shafaq::ahmer: return "ahmer";
    case Shafaq::abyad: return "abyad";
    }
    // Reached only for a value outside the three cases.
    return {};
}

template <>
constexpr auto allCases<Shafaq>()
{
    return std::array{Shafaq::general, Shafaq::ahmer, Shafaq::abyad};
}

template <>
inline std::optional<Shafaq> fromRawValue<Shafaq>(std::string_view text)
{
    return detail::caseWithRawValue<Shafaq>(text);
}

} // namespace Heliq
