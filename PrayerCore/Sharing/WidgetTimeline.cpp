#include "PrayerCore/Sharing/WidgetTimeline.hpp"

#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Records/PrayerError.hpp"

#include <algorithm>
#include <cmath>

namespace PrayerCore::WidgetTimeline {

std::vector<Heliq::Date> dates(Heliq::Date from, const Place& place, const AppPreferences& preferences,
                               const std::optional<FlightEstimate>& flight)
{
    std::vector<Heliq::Date> result { from };
    // An instant that is not finite has no window after it; it stays the one entry.
    if (!std::isfinite(from.secondsSinceReferenceDate())) {
        return result;
    }

    if (flight) {
        const FlightPlan& plan = flight->plan;
        result.push_back(plan.departure);
        result.push_back(plan.arrival);
        for (const auto& event : flight->events) {
            result.push_back(event.date);
        }
        for (const auto& point : flight->route) {
            result.push_back(point.date);
        }
        // After landing the widgets show the arrival airport under the plan's settings.
        const auto afterLanding = dates(std::max(from, plan.arrival), plan.arrivalAirport.place(),
                                        plan.calculationPreferences(preferences), std::nullopt);
        result.insert(result.end(), afterLanding.begin(), afterLanding.end());
    }

    // Today and the next two days cover the window whatever the hour of `from`; yesterday's last events
    // may still lie ahead where days overlap (a polar fallback, an Isha after midnight).
    const platform::Calendar calendar = PrayerEngine::calendar(place);
    if (const auto today = calendar.startOfDay(from)) {
        for (std::int64_t offset = -1; offset <= 2; ++offset) {
            const auto dayStart = calendar.addingDays(offset, *today);
            if (!dayStart) {
                continue;
            }
            try {
                const DailySchedule schedule = PrayerEngine::schedule(*dayStart, place, preferences);
                result.push_back(*dayStart);
                for (const auto& event : schedule.events) {
                    result.push_back(event.date);
                }
            } catch (const PrayerError&) {
                // A day without a schedule only has no changes of its own to show.
            }
        }
    }

    const Heliq::Date end = from + window;
    std::erase_if(result, [&](Heliq::Date date) { return !(from <= date && date < end); });
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

} // namespace PrayerCore::WidgetTimeline
