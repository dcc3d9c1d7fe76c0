/*
 * Gives CalculationMethod the library's enumeration entry points: a text raw value equal to each
 * enumerator's name, the ordered list of cases, and lookup from text. The JSON readers and writers
 * depend on that text form. params() is only declared here, against a forward-declared
 * CalculationParameters, because the parameters header includes this one.
 */
#pragma once

#include "Heliq/Enumeration.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace Heliq {

// The named calculation methods; only moonsightingCommittee carries rules of its own beyond its
// table row.
enum class CalculationMethod { muslimWorldLeague, egyptian, karachi, ummAlQura, dubai, moonsightingCommittee, northAmerica, kuwait, qatar, singapore, tehran, turkey, other };

// The text written to JSON. It is spelled exactly like the enumerator, so renaming a case changes
// stored data.
constexpr std::string_view rawValue(CalculationMethod value)
{
    switch (value) {
    case CalculationMethod::muslimWorldLeague: return "muslimWorldLeague";
    case CalculationMethod::egyptian: return "egyptian";
    case CalculationMethod::karachi: return "karachi";
    case CalculationMethod::ummAlQura: return "ummAlQura";
    case CalculationMethod::dubai: return "dubai";
    case CalculationMethod::moonsightingCommittee: return "moonsightingCommittee";
    case CalculationMethod::northAmerica: return "northAmerica";
    case CalculationMethod::kuwait: return "kuwait";
    case CalculationMethod::qatar: return "qatar";
    case CalculationMethod::singapore: return "singapore";
    case CalculationMethod::tehran: return "tehran";
    case CalculationMethod::turkey: return "turkey";
    case CalculationMethod::other: return "other";
    }
    // Only reached for a value that is none of the enumerators, such as a cast integer. The empty
    // text matches no case when read back.
    return {};
}

// caseWithRawValue searches only this list. A case left out here could still be written by
// rawValue but never read back.
template <>
constexpr auto allCases<CalculationMethod>()
{
    return std::array{CalculationMethod::muslimWorldLeague, CalculationMethod::egyptian, CalculationMethod::karachi, CalculationMethod::ummAlQura, CalculationMethod::dubai, CalculationMethod::moonsightingCommittee, CalculationMethod::northAmerica, CalculationMethod::kuwait, CalculationMethod::qatar, CalculationMethod::singapore, CalculationMethod::tehran, CalculationMethod::turkey, CalculationMethod::other};
}

// A linear, case-sensitive exact match over allCases. "Karachi" or " karachi" gives absent, not a
// near match.
template <>
inline std::optional<CalculationMethod> fromRawValue<CalculationMethod>(std::string_view text)
{
    return detail::caseWithRawValue<CalculationMethod>(text);
}

// A forward declaration, because CalculationParameters.hpp includes this header. Including it here
// would make the two headers circular.
struct CalculationParameters;

// The method's table row as a complete parameter record.
CalculationParameters params(CalculationMethod method);

} // namespace Heliq
