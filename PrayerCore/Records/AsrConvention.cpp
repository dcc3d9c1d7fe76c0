/*
 * Gives each Asr shadow rule its stored raw name and lists both cases in declaration order, the
 * order that fromRawValue searches.
 */
#include "PrayerCore/Records/AsrConvention.hpp"

namespace PrayerCore {

std::string_view rawValue(AsrConvention value)
{
    switch (value) {
    case AsrConvention::standard: return "standard";
    case AsrConvention::hanafi: return "hanafi";
    }
    return {};
}

template <>
const std::vector<AsrConvention>& allCases<AsrConvention>()
{
    static const std::vector<AsrConvention> cases { AsrConvention::standard, AsrConvention::hanafi, };
    return cases;
}

} // namespace PrayerCore
