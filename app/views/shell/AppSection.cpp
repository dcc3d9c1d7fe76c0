/*
 * Maps each sidebar section to its raw value, its title's translation key and its symbol name
 * through one table, and builds the list of all sections from that same table.
 */
#include "app/views/shell/AppSection.hpp"

#include <array>

namespace Orvessa {

namespace {

struct SectionInfo {
    AppSection section;
    std::string_view rawValue;
    std::string_view titleKey;
    std::string_view symbol;
};

// Rows must follow the enumerators' order, because info indexes by the enumerator's integer value:
// AppSection::qibla (4) reads the fifth row.
constexpr std::array<SectionInfo, 7> sections {{
    {AppSection::today, "today", "Today", "sun.max"},
    {AppSection::flights, "flights", "Flight planner", "airplane"},
    {AppSection::ramadan, "ramadan", "Ramadan", "moon.stars"},
    {AppSection::timetable, "timetable", "Timetable", "calendar"},
    {AppSection::qibla, "qibla", "Qibla", "location.north.circle"},
    {AppSection::locations, "locations", "Locations", "globe.asia.australia"},
    {AppSection::settings, "settings", "Settings", "slider.horizontal.3"},
}};

const SectionInfo& info(AppSection section)
{
    // at throws std::out_of_range for a value outside the seven rows.
    return sections.at(static_cast<std::size_t>(section));
}

} // namespace

std::string_view rawValue(AppSection section)
{
    return info(section).rawValue;
}

std::string title(AppSection section, const PrayerCore::AppLanguage& language)
{
    return language.text(info(section).titleKey);
}

std::string_view symbolName(AppSection section)
{
    return info(section).symbol;
}

} // namespace Orvessa

template <>
const std::vector<Orvessa::AppSection>& PrayerCore::allCases<Orvessa::AppSection>()
{
    // Built once, on first call, in table order, so every caller walks sections in sidebar order.
    static const std::vector<Orvessa::AppSection> all = [] {
        std::vector<Orvessa::AppSection> result;
        for (const auto& entry : Orvessa::sections) {
            result.push_back(entry.section);
        }
        return result;
    }();
    return all;
}
