#pragma once

#include "PrayerCore/Records/Enumeration.hpp"
#include "platform/calendar/Calendar.hpp"

#include <string_view>
#include <vector>

namespace PrayerCore {

// Which Islamic calendar gives Hijri dates. The raw values are the case names.
enum class HijriMethod { ummAlQura, civil };

std::string_view rawValue(HijriMethod method);
template <>
const std::vector<HijriMethod>& allCases<HijriMethod>();

// The Islamic calendar of the method: Umm al-Qura, or the civil (tabular) calendar.
platform::CalendarKind calendarIdentifier(HijriMethod method);

} // namespace PrayerCore
