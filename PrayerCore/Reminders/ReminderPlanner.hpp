#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Records/AppPreferences.hpp"
#include "PrayerCore/Flight/FlightEstimate.hpp"
#include "PrayerCore/Records/Place.hpp"
#include "PrayerCore/Reminders/PrayerReminder.hpp"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// Decides which notifications the system should hold: each chosen prayer's start, an optional advance
// reminder before it and, in Ramadan, an optional Imsak reminder before Fajr, four calendar days ahead.
// Around an active flight it plans the ground days up to the departure, the prayer starts estimated on
// board, and the days at the arrival airport from the landing on. Pure and synchronous; nothing is
// cached between calls. Texts come from the process's shared translations.
namespace PrayerCore::ReminderPlanner {

// The most reminders one plan holds; later ones are dropped.
inline constexpr std::size_t reminderLimit = 60;

// The reminders strictly after `after`, sorted by date (equal instants keep their planning order), at
// most `reminderLimit`. Pass `flight` only while it is the active flight. Throws the engine's PrayerError
// (an invalid place or preferences, a day without times) unchanged; no partial list is returned.
std::vector<PrayerReminder> reminders(Heliq::Date after, const Place& place, const AppPreferences& preferences,
                                      const std::optional<FlightEstimate>& flight);

// The per-place planner behind reminders(): the four local days from the later of `from` and `after`,
// the prayer starts (and Imsak) that lie in [from, until), reminders strictly after `after`, sorted and
// limited as above. `prefix` goes between the kind and the rest of each identifier ("prayer." + prefix +
// "fajr." + day). Empty when reminders are off or `until` is not later than `after`.
std::vector<PrayerReminder> placeReminders(Heliq::Date after, const Place& place, const AppPreferences& preferences,
                                           Heliq::Date from, Heliq::Date until, std::string_view prefix);

} // namespace PrayerCore::ReminderPlanner
