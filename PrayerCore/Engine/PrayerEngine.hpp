#pragma once

#include "Heliq/CalculationParameters.hpp"
#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Records/AppPreferences.hpp"
#include "PrayerCore/Records/DailySchedule.hpp"
#include "PrayerCore/Records/Place.hpp"
#include "PrayerCore/Records/PrayerEvent.hpp"
#include "PrayerCore/Records/TimetableCalendar.hpp"
#include "platform/calendar/Calendar.hpp"

#include <optional>
#include <string>
#include <vector>

// The prayer engine: every ground schedule of the program comes from here, together with the local
// day arithmetic and the Hijri readings that go with it. Stateless; every function may run on any
// thread. Failures are thrown as PrayerError.
namespace PrayerCore::PrayerEngine {

// ---- Calendars of a place ----

// The Gregorian calendar in the place's zone (GMT+0 when the system does not know its identifier).
// All local day arithmetic goes through it.
platform::Calendar calendar(const Place& place);

// The Islamic calendar of the preferences' Hijri method (Umm al-Qura or civil) in the place's zone
// (GMT+0 when the identifier is unknown).
platform::Calendar hijriCalendar(const Place& place, const AppPreferences& preferences);

// 12:00:00 on the local day of `date` at the place; the next existing time when a clock change skips
// noon, the first when it repeats. A `date` the calendar cannot place (not finite, or beyond ±10000
// years) comes back unchanged.
Heliq::Date noon(Heliq::Date date, const Place& place);

// ---- One day ----

// The astronomy parameters of the preferences' profile for the day containing `day` at the place.
// Only the Umm al-Qura profile depends on the day: its Isha interval is 120 minutes instead of 90 when
// the local noon falls in Ramadan (the unadjusted Hijri month) and the extension is switched on.
Heliq::CalculationParameters calculationParameters(const AppPreferences& preferences, Heliq::Date day,
                                                   const Place& place);

// The six prayer starts of the local day containing `date` at the place, with the user's minute
// adjustments applied. Throws PrayerError::invalidInput for an invalid place or preferences,
// PrayerError::unavailable when the sun gives no times even after moving the latitude toward the
// equator (or the day has no Dhuhr of its own, or `date` cannot be placed in the calendar), and
// PrayerError::invalidSchedule when the adjusted times are not strictly increasing.
DailySchedule schedule(Heliq::Date date, const Place& place, const AppPreferences& preferences);

// ---- Hijri readings ----

// Whether the local noon of the day of `date` lies in Ramadan of the preferences' Hijri calendar,
// without the user's day adjustment and without the evening change. Does not validate its input.
bool isRamadan(Heliq::Date date, const Place& place, const AppPreferences& preferences);

// An instant whose date in the Hijri calendar is the Hijri date to show at `at`: the local noon of the
// day, moved by the user's adjustment and by one more day from the schedule's Maghrib on.
Heliq::Date hijriDate(Heliq::Date at, const DailySchedule& schedule, const AppPreferences& preferences);

// The shown Hijri date at `at` as text, for example "14 Ramadan 1446 AH" in English.
std::string hijriDescription(Heliq::Date at, const DailySchedule& schedule, const AppPreferences& preferences);

// ---- Lists and queries ----

// One schedule per day of the Gregorian or Hijri month containing `date`, in day order. A Hijri month is
// the one of the shown Hijri date at `date`, and its first listed day follows the user's adjustment.
// Throws PrayerError::invalidInput for invalid input and the first day's error otherwise.
std::vector<DailySchedule> month(Heliq::Date date, const Place& place, const AppPreferences& preferences,
                                 TimetableCalendar calendarType);

// One schedule per day of Ramadan: the current one while it lasts, the coming one otherwise.
std::vector<DailySchedule> ramadan(Heliq::Date date, const Place& place, const AppPreferences& preferences);

// The first prayer start strictly after `date` among today's and tomorrow's, and those of yesterday that
// are still ahead, never Sunrise; absent when there is none. As `date` advances it never skips a start
// nor goes back. Throws today's and tomorrow's errors.
std::optional<PrayerEvent> nextPrayer(Heliq::Date date, const Place& place, const AppPreferences& preferences);

// The bearing to the Kaaba from the place, degrees clockwise from true north in [0, 360).
// Throws PrayerError::invalidInput for an invalid place.
double qibla(const Place& place);

} // namespace PrayerCore::PrayerEngine
