#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Records/AppPreferences.hpp"
#include "PrayerCore/Records/DailySchedule.hpp"
#include "PrayerCore/Records/TimetableCalendar.hpp"

#include <string>
#include <string_view>
#include <vector>

// A timetable (a Gregorian or Hijri month, or the days of Ramadan) as a whole file: comma-separated
// values for spreadsheets, translated for people, or an iCalendar file with one one-minute event per
// prayer (Sunrise excluded), whose machine fields keep fixed forms. Neither writer fails; both end every
// line with CR LF.
namespace PrayerCore::TimetableExport {

// The header line, then one line per schedule: date (yyyy-MM-dd in the place's zone), for Hijri months
// the Hijri date of the day's daylight hours, place name, zone identifier, method, polar estimate, and the
// six prayer times. Every cell goes through csvCell.
std::string csv(const std::vector<DailySchedule>& schedules, const AppPreferences& preferences,
                TimetableCalendar calendarType);

// A VCALENDAR with five events per schedule. `generatedAt` is every event's DTSTAMP. Lines longer than
// 75 octets are folded (icsFold).
std::string ics(const std::vector<DailySchedule>& schedules, const AppPreferences& preferences,
                Heliq::Date generatedAt, TimetableCalendar calendarType);

// The domain part of every event UID. It is reserved for names that resolve nowhere, so a UID can never
// be mistaken for one issued by a real host.
inline constexpr std::string_view uidDomain = "orvessa.invalid";

} // namespace PrayerCore::TimetableExport

namespace PrayerCore {

// The shown Hijri date of the schedule's daytime (at 12:00 local time), with the user's day adjustment,
// in the preferences' language: "1 Ramadan 1446 AH".
std::string hijriDaytimeText(const DailySchedule& schedule, const AppPreferences& preferences);

// One CSV cell, always quoted, with quotation marks doubled. A text that, apart from surrounding white
// space, begins with "=", "+", "-" or "@" gets an apostrophe in front, so that no spreadsheet takes a
// place name for a formula.
std::string csvCell(std::string_view text);

// An iCalendar TEXT value: backslash, comma and semicolon escaped, every line break (CR LF, CR or LF)
// written as "\n".
std::string icsEscape(std::string_view text);

// One content line folded so that no physical line exceeds 75 octets: CR LF and one space before the
// character that would reach the 76th octet, never inside a UTF-8 sequence.
std::string icsFold(std::string_view line);

} // namespace PrayerCore
