#pragma once

#include "PrayerCore/Records/Enumeration.hpp"

#include <string_view>
#include <vector>

namespace PrayerCore {

// Which calendar a monthly timetable follows. The raw values are the case names; it is never stored.
enum class TimetableCalendar { gregorian, hijri };

std::string_view rawValue(TimetableCalendar calendar);
template <>
const std::vector<TimetableCalendar>& allCases<TimetableCalendar>();

} // namespace PrayerCore
