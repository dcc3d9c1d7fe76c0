#pragma once

#include "PrayerCore/Records/Enumeration.hpp"

#include <string_view>
#include <vector>

namespace PrayerCore {

// The shadow rule for the start of Asr. The raw values are the case names.
enum class AsrConvention { standard, hanafi };

std::string_view rawValue(AsrConvention convention);
template <>
const std::vector<AsrConvention>& allCases<AsrConvention>();

} // namespace PrayerCore
