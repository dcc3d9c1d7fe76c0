#include "PrayerCore/Export/TimetableExport.hpp"

#include "platform/text/UTF8.hpp"

#include "PrayerCore/Records/CalculationProfile.hpp"
#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Engine/PrayerFormat.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace PrayerCore {

namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view separator = " \u00B7 ";

// The length of the UTF-8 sequence that starts at `index` and the scalar it encodes (U+FFFD for a
// malformed byte, which counts as a sequence of its own and is carried through unchanged).
std::size_t scalarAt(std::string_view text, std::size_t index, char32_t& scalar)
{
    const auto decoded = platform::utf8::decode(text, index);
    scalar = decoded.value;
    return decoded.length;
}

// White space and line breaks in Unicode's sense (the White_Space property).
bool isWhiteSpace(char32_t scalar)
{
    switch (scalar) {
    case 0x20: case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000:
        return true;
    default:
        return (scalar >= 0x09 && scalar <= 0x0D) || (scalar >= 0x2000 && scalar <= 0x200A);
    }
}

// Spreadsheets read a cell that begins with one of these as a formula (or a DDE call).
bool startsLikeFormula(std::string_view text)
{
    std::size_t index = 0;
    while (index < text.size()) {
        char32_t scalar = 0;
        const std::size_t length = scalarAt(text, index, scalar);
        if (!isWhiteSpace(scalar)) {
            return scalar == '=' || scalar == '+' || scalar == '-' || scalar == '@';
        }
        index += length;
    }
    return false;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    std::size_t position = 0;
    while ((position = text.find(from, position)) != std::string::npos) {
        text.replace(position, from.size(), to);
        position += to.size();
    }
}

std::string digits(std::int64_t value, int width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
    return buffer;
}

// The local calendar date of an instant in the place's zone (GMT for a zone the system does not know),
// in ASCII digits: "2025-03-01" with a dash, "20250301" without. Empty for an instant no calendar holds.
std::string dayText(Heliq::Date instant, const Place& place, std::string_view dash)
{
    const auto fields = PrayerEngine::calendar(place).components(instant);
    if (!fields) {
        return {};
    }
    return digits(*fields->year, 4) + std::string(dash) + digits(*fields->month, 2) + std::string(dash)
        + digits(*fields->day, 2);
}

// An instant as the iCalendar UTC date-time "20250301T041200Z" (whole seconds, rounded down).
std::string utcText(Heliq::Date instant)
{
    const auto fields = platform::Calendar::gregorianGMT().components(instant);
    if (!fields) {
        return {};
    }
    return digits(*fields->year, 4) + digits(*fields->month, 2) + digits(*fields->day, 2) + "T"
        + digits(*fields->hour, 2) + digits(*fields->minute, 2) + digits(*fields->second, 2) + "Z";
}

// The shortest decimal text that reads back as the same double, in plain notation and with at least one
// digit after the point: 21.0, -6.2088, 0.00001.
std::string coordinateText(double value)
{
    std::array<char, 512> buffer {};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    std::string text(buffer.data(), result.ptr);
    if (text.find_first_not_of("-0123456789") == std::string::npos) {
        text += ".0";
    }
    return text;
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += lineEnd;
    }
    return text;
}

std::string csvLine(const std::vector<std::string>& cells)
{
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        line += csvCell(cells[i]);
    }
    return line;
}

} // namespace

std::string hijriDaytimeText(const DailySchedule& schedule, const AppPreferences& preferences)
{
    // Noon lies before Maghrib, so this is the Hijri date of the day's daylight hours.
    const Heliq::Date noon = PrayerEngine::noon(schedule.day, schedule.place);
    return PrayerEngine::hijriDescription(noon, schedule, preferences);
}

std::string csvCell(std::string_view text)
{
    std::string cell;
    if (startsLikeFormula(text)) {
        // The apostrophe goes in front of the text as it is, leading spaces included: the cell then
        // reads as text in every spreadsheet, and nothing of the original is lost.
        cell += '\'';
    }
    cell += text;
    replaceAll(cell, "\"", "\"\"");
    return "\"" + cell + "\"";
}

std::string icsEscape(std::string_view text)
{
    std::string value(text);
    replaceAll(value, "\\", "\\\\");
    replaceAll(value, "\r\n", "\n");
    replaceAll(value, "\r", "\n");
    replaceAll(value, "\n", "\\n");
    replaceAll(value, ",", "\\,");
    replaceAll(value, ";", "\\;");
    return value;
}

std::string icsFold(std::string_view line)
{
    constexpr std::size_t limit = 75;
    std::string folded;
    folded.reserve(line.size() + line.size() / 24);
    std::size_t count = 0;
    std::size_t index = 0;
    while (index < line.size()) {
        char32_t scalar = 0;
        const std::size_t length = scalarAt(line, index, scalar);
        if (count + length > limit) {
            folded += "\r\n ";
            count = 1;
        }
        folded.append(line.substr(index, length));
        count += length;
        index += length;
    }
    return folded;
}

namespace TimetableExport {

std::string csv(const std::vector<DailySchedule>& schedules, const AppPreferences& preferences,
                TimetableCalendar calendarType)
{
    const AppLanguage& language = preferences.language;
    const bool hijri = calendarType == TimetableCalendar::hijri;

    std::vector<std::string> header { language.text("Date") };
    if (hijri) {
        header.push_back(language.text("Hijri date (daytime)"));
    }
    for (const char* key : { "Location", "Time zone", "Method", "Polar estimate" }) {
        header.push_back(language.text(key));
    }
    for (Prayer prayer : allCases<Prayer>()) {
        header.push_back(title(prayer, language));
    }

    std::vector<std::string> lines { csvLine(header) };
    const std::string method = title(preferences.profile, language);
    const std::string yes = language.text("Yes");
    const std::string no = language.text("No");
    for (const auto& schedule : schedules) {
        std::vector<std::string> cells { dayText(schedule.day, schedule.place, "-") };
        if (hijri) {
            cells.push_back(hijriDaytimeText(schedule, preferences));
        }
        cells.push_back(schedule.place.name);
        cells.push_back(schedule.place.timeZoneID);
        cells.push_back(method);
        cells.push_back(schedule.usedPolarFallback ? yes : no);
        for (const auto& event : schedule.events) {
            cells.push_back(PrayerFormat::time(event.date, schedule.place, preferences));
        }
        lines.push_back(csvLine(cells));
    }
    return joinLines(lines);
}

std::string ics(const std::vector<DailySchedule>& schedules, const AppPreferences& preferences,
                Heliq::Date generatedAt, TimetableCalendar calendarType)
{
    const AppLanguage& language = preferences.language;
    const bool hijri = calendarType == TimetableCalendar::hijri;
    const std::string stamp = "DTSTAMP:" + utcText(generatedAt);
    const std::string method = title(preferences.profile, language);
    const std::string polarNote = language.text("Polar estimate");

    std::vector<std::string> lines {
        "BEGIN:VCALENDAR",
        "VERSION:2.0",
        "PRODID:-//Orvessa//Prayer Timetable//EN",
        "CALSCALE:GREGORIAN",
    };
    for (const auto& schedule : schedules) {
        const Place& place = schedule.place;
        std::string description = method + std::string(separator) + place.timeZoneID;
        if (hijri) {
            description += separator;
            description += language.text("Hijri daytime: {date}", { { "date", hijriDaytimeText(schedule, preferences) } });
        }
        if (schedule.usedPolarFallback) {
            description += separator;
            description += polarNote;
        }
        const std::string uidStem = dayText(schedule.day, place, "");
        const std::string uidTail = "-" + coordinateText(place.latitude) + "-" + coordinateText(place.longitude) + "@"
            + std::string(uidDomain);
        const std::string location = "LOCATION:" + icsEscape(place.name);
        const std::string descriptionLine = "DESCRIPTION:" + icsEscape(description);

        for (const auto& event : schedule.events) {
            if (event.prayer == Prayer::sunrise) {
                continue;
            }
            lines.push_back("BEGIN:VEVENT");
            lines.push_back("UID:" + uidStem + "-" + std::string(rawValue(event.prayer)) + uidTail);
            lines.push_back(stamp);
            lines.push_back("DTSTART:" + utcText(event.date));
            lines.push_back("DURATION:PT1M");
            lines.push_back("SUMMARY:" + icsEscape(title(event.prayer, language)));
            lines.push_back(location);
            lines.push_back(descriptionLine);
            lines.push_back("TRANSP:TRANSPARENT");
            lines.push_back("END:VEVENT");
        }
    }
    lines.push_back("END:VCALENDAR");

    for (auto& line : lines) {
        line = icsFold(line);
    }
    return joinLines(lines);
}

} // namespace TimetableExport

} // namespace PrayerCore
