/*
 * Gives TimetableCalendar its raw texts and its list of cases, with gregorian first.
 */
#include "PrayerCore/Records/TimetableCalendar.hpp"

namespace PrayerCore {

std::string_view rawValue(TimetableCalendar value)
{
    switch (value) {
    case TimetableCalendar::gregorian: return "gregorian";
    case TimetableCalendar::hijri: return "hijri";
    }
    // Reached only for a value outside the two enumerators.
    return {};
}

template <>
const std::vector<TimetableCalendar>& allCases<TimetableCalendar>()
{
    static const std::vector<TimetableCalendar> cases { TimetableCalendar::gregorian, TimetableCalendar::hijri, };
    return cases;
}

} // namespace PrayerCore
