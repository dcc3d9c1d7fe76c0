#pragma once

#include "PrayerCore/Records/Enumeration.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace PrayerCore {

class AppLanguage;

// The six prayer starts of a day, in day order. The raw values are the case names.
enum class Prayer { fajr, sunrise, dhuhr, asr, maghrib, isha };

std::string_view rawValue(Prayer prayer);
template <>
const std::vector<Prayer>& allCases<Prayer>();

// The five obligatory prayers: every prayer but sunrise, in day order.
const std::vector<Prayer>& obligatoryPrayers();

// The prayer's name in the given language ("Fajr", "Sunrise", ... looked up as translation keys).
std::string title(Prayer prayer, const AppLanguage& language);

} // namespace PrayerCore
