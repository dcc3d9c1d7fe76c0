#pragma once

#include "PrayerCore/Localization/AppLanguage.hpp"
#include "PrayerCore/Records/Enumeration.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Orvessa {

// The sections of the main window's sidebar, in sidebar order.
enum class AppSection { today, flights, ramadan, timetable, qibla, locations, settings };

// "today", "flights", ...: the identity of a section. `PrayerCore::fromRawValue<AppSection>(text)` gives
// the section whose raw value is exactly `text` (so "Today" gives none), and `allCases` lists them.
std::string_view rawValue(AppSection section);
// The section's title in a language.
std::string title(AppSection section, const PrayerCore::AppLanguage& language);
// The name of the section's system symbol.
std::string_view symbolName(AppSection section);

} // namespace Orvessa

template <>
const std::vector<Orvessa::AppSection>& PrayerCore::allCases<Orvessa::AppSection>();
