#pragma once

#include "Heliq/CalculationParameters.hpp"
#include "Heliq/Coordinates.hpp"
#include "Heliq/DateUtilities/Date.hpp"
#include "Heliq/DateUtilities/DateComponents.hpp"
#include "Heliq/PrayerTimes.hpp"
#include "PrayerCore/Records/AppPreferences.hpp"
#include "PrayerCore/Records/DailySchedule.hpp"
#include "PrayerCore/Records/Place.hpp"

#include <functional>
#include <optional>

// The seam between the day schedule and the astronomy library. The engine always passes
// Heliq::PrayerTimes::create; tests pass their own function to watch which latitudes and days the
// schedule asks for, or to make the sun fail where it never would.
namespace PrayerCore::PrayerEngine::detail {

using Astronomy = std::function<std::optional<Heliq::PrayerTimes>(
    const Heliq::Coordinates&, const Heliq::DateComponents&, const Heliq::CalculationParameters&)>;

// PrayerEngine::schedule with the astronomy supplied by the caller.
DailySchedule schedule(Heliq::Date date, const Place& place, const AppPreferences& preferences,
                       const Astronomy& astronomy);

} // namespace PrayerCore::PrayerEngine::detail
