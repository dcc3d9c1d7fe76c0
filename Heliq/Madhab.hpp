#pragma once

#include "Heliq/Enumeration.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace Heliq {

// Asr convention. The raw value is the shadow factor of the Asr rule.
enum class Madhab { shafi = 1, hanafi = 2 };

constexpr std::int64_t rawValue(Madhab madhab) { return static_cast<std::int64_t>(madhab); }

template <>
inline std::optional<Madhab> fromRawValue<Madhab>(std::int64_t value)
{
    switch (value) {
    case 1: return Madhab::shafi;
    case 2: return Madhab::hanafi;
    default: return std::nullopt;
    }
}

template <>
constexpr auto allCases<Madhab>() { return std::array{Madhab::shafi, Madhab::hanafi}; }

} // namespace Heliq
