#include "PrayerCore/Reminders/ReminderPlanner.hpp"

#include "PrayerCore/Records/DailySchedule.hpp"
#include "PrayerCore/Flight/FlightClock.hpp"
#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Records/PrayerError.hpp"
#include "PrayerCore/Engine/PrayerFormat.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

namespace PrayerCore::ReminderPlanner {

namespace {

constexpr int plannedDays = 4;

// Bounds outside every real instant.
const Heliq::Date distantPast = Heliq::Date::sinceReferenceDate(-std::numeric_limits<double>::infinity());
const Heliq::Date distantFuture = Heliq::Date::sinceReferenceDate(std::numeric_limits<double>::infinity());

// The separators between names, routes and times.
constexpr std::string_view middleDot = " \u00B7 ";
constexpr std::string_view rightArrow = " \u2192 ";

bool isNotified(Prayer prayer, const AppPreferences& preferences)
{
    const auto& notified = preferences.notifiedPrayers;
    return std::find(notified.begin(), notified.end(), prayer) != notified.end();
}

// The schedule's day as "yyyy-MM-dd" in the place's calendar, always in ASCII digits: identifiers must
// not change with the user's language.
std::string dayText(const DailySchedule& schedule, const platform::Calendar& calendar)
{
    const auto fields = calendar.components(schedule.day);
    if (!fields)
        throw PrayerError(PrayerError::unavailable);  // the engine never hands out such a day
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld", static_cast<long long>(*fields->year),
                  static_cast<long long>(*fields->month), static_cast<long long>(*fields->day));
    return buffer;
}

std::string advanceTitle(Prayer prayer, const AppPreferences& preferences)
{
    return preferences.language.plural("advance.reminder", preferences.advanceMinutes,
                                       {{"prayer", title(prayer, preferences.language)}});
}

double advanceSeconds(const AppPreferences& preferences)
{
    return static_cast<double>(preferences.advanceMinutes) * 60.0;
}

// Keeps what lies strictly after `after`, in date order (ties keep the planning order), at most the limit.
std::vector<PrayerReminder> finish(std::vector<PrayerReminder> candidates, Heliq::Date after)
{
    std::erase_if(candidates, [&](const PrayerReminder& reminder) { return !(reminder.date > after); });
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const PrayerReminder& a, const PrayerReminder& b) { return a.date < b.date; });
    if (candidates.size() > reminderLimit)
        candidates.resize(reminderLimit);
    return candidates;
}

void addFlightReminders(std::vector<PrayerReminder>& result, const FlightEstimate& flight,
                        const AppPreferences& preferences)
{
    const FlightPlan& plan = flight.plan;
    const std::string planID = plan.id.uuidString();
    const std::string route = plan.departureAirport.code + std::string(rightArrow) + plan.arrivalAirport.code;
    for (const FlightPrayerEvent& event : flight.events) {
        if (event.prayer == Prayer::sunrise || !isNotified(event.prayer, preferences))
            continue;
        // On board the time is always shown in UTC: the cabin is in no one zone.
        const std::string body = route + std::string(middleDot) +
                                 format(FlightClock::utc, event.date, plan, preferences, false);
        const std::string rest = "flight." + planID + "." + event.id();
        result.push_back({rest, event.date, title(event.prayer, preferences.language), body});
        if (preferences.advanceMinutes >= 1)
            result.push_back({"advance." + rest, event.date - advanceSeconds(preferences),
                              advanceTitle(event.prayer, preferences), body});
    }
}

} // namespace

std::vector<PrayerReminder> placeReminders(Heliq::Date after, const Place& place, const AppPreferences& preferences,
                                           Heliq::Date from, Heliq::Date until, std::string_view prefix)
{
    if (!preferences.notificationsEnabled || !(until > after))
        return {};

    const platform::Calendar calendar = PrayerEngine::calendar(place);
    const Heliq::Date base = std::max(from, after);
    const auto inWindow = [&](Heliq::Date start) { return from <= start && start < until; };

    std::vector<PrayerReminder> result;
    for (int index = 0; index < plannedDays; ++index) {
        // Calendar days, not 86400-second steps, so clock changes do not skip or repeat a day.
        const auto day = calendar.addingDays(index, base);
        if (!day)
            throw PrayerError(PrayerError::unavailable);  // `after` lies beyond any calendar
        const DailySchedule schedule = PrayerEngine::schedule(*day, place, preferences);
        const std::string dayID = dayText(schedule, calendar);

        for (const PrayerEvent& event : schedule.events) {
            if (!isNotified(event.prayer, preferences) || !inWindow(event.date))
                continue;
            const std::string rest = std::string(prefix) + std::string(rawValue(event.prayer)) + "." + dayID;
            const std::string body =
                place.name + std::string(middleDot) + PrayerFormat::time(event.date, place, preferences);
            result.push_back({"prayer." + rest, event.date, title(event.prayer, preferences.language), body});
            // The window speaks of the prayer's start; its advance reminder follows it in or out.
            if (preferences.advanceMinutes >= 1)
                result.push_back({"advance." + rest, event.date - advanceSeconds(preferences),
                                  advanceTitle(event.prayer, preferences), body});
        }

        if (preferences.imsakEnabled) {
            const Heliq::Date fajr = schedule[Prayer::fajr];
            // The unadjusted Hijri month of the day's noon: the user's display offset and the evening
            // change of date do not move the fast.
            if (inWindow(fajr) && PrayerEngine::isRamadan(schedule.day, place, preferences)) {
                result.push_back({"imsak." + std::string(prefix) + dayID,
                                  fajr - static_cast<double>(preferences.imsakMinutes) * 60.0,
                                  preferences.language.text("Imsak"),
                                  preferences.language.text("Optional reminder. Fasting begins at Fajr.")});
            }
        }
    }
    return finish(std::move(result), after);
}

std::vector<PrayerReminder> reminders(Heliq::Date after, const Place& place, const AppPreferences& preferences,
                                      const std::optional<FlightEstimate>& flight)
{
    if (!flight)
        return placeReminders(after, place, preferences, distantPast, distantFuture, "");
    if (!preferences.notificationsEnabled)
        return {};

    const FlightPlan& plan = flight->plan;
    std::vector<PrayerReminder> result =
        placeReminders(after, place, preferences, distantPast, plan.departure, "");
    const std::vector<PrayerReminder> arrival =
        placeReminders(after, plan.arrivalAirport.place(), plan.calculationPreferences(preferences), plan.arrival,
                       distantFuture, "arrival." + plan.id.uuidString() + ".");
    result.insert(result.end(), arrival.begin(), arrival.end());
    addFlightReminders(result, *flight, preferences);
    return finish(std::move(result), after);
}

} // namespace PrayerCore::ReminderPlanner
