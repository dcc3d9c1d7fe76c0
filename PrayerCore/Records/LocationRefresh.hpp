#pragma once

#include "Heliq/DateUtilities/Date.hpp"

#include <optional>

namespace PrayerCore::LocationRefresh {

// Whether a new location fix should be requested at `now`: never while a request runs, not within
// 120 seconds after the last attempt, and only when the last fix is missing, at least an hour old, or
// in the future. A missing attempt or fix counts as the distant past; an attempt in the future does
// not hold a request back.
bool isDue(Heliq::Date now, std::optional<Heliq::Date> lastUpdate, std::optional<Heliq::Date> lastAttempt,
           bool isBusy);

} // namespace PrayerCore::LocationRefresh
