/*
 * Gives each Hijri method its stored raw name, lists both cases, and picks the platform Islamic
 * calendar for each.
 */
#include "PrayerCore/Records/HijriMethod.hpp"

namespace PrayerCore {

std::string_view rawValue(HijriMethod value)
{
    switch (value) {
    case HijriMethod::ummAlQura: return "ummAlQura";
    case HijriMethod::civil: return "civil";
    }
    return {};
}

template <>
const std::vector<HijriMethod>& allCases<HijriMethod>()
{
    static const std::vector<HijriMethod> cases { HijriMethod::ummAlQura, HijriMethod::civil, };
    return cases;
}

platform::CalendarKind calendarIdentifier(HijriMethod method)
{
    // Every value other than civil, ummAlQura included, maps to the Umm al-Qura calendar.
    return method == HijriMethod::civil ? platform::CalendarKind::islamicCivil
                                        : platform::CalendarKind::islamicUmmAlQura;
}

} // namespace PrayerCore
