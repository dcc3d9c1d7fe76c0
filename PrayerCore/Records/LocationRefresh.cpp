/*
 * Decides from the ages of the last fix and the last attempt whether a new location request is
 * due.
 */
#include "PrayerCore/Records/LocationRefresh.hpp"

namespace PrayerCore::LocationRefresh {

namespace {

// The platform's distant past, 0001-01-01 00:00:00 UTC.
constexpr Heliq::Date distantPast = Heliq::Date::sinceReferenceDate(-63114076800.0);

} // namespace

bool isDue(Heliq::Date now, std::optional<Heliq::Date> lastUpdate, std::optional<Heliq::Date> lastAttempt,
           bool isBusy)
{
    if (isBusy) {
        return false;
    }
    const double attemptAge = now - lastAttempt.value_or(distantPast);
    if (attemptAge >= 0 && attemptAge < 120) {
        return false;
    }
    // A fix 3599 seconds old is not yet due and one 3600 seconds old is; a negative age, from a
    // fix dated after `now`, is due.
    const double updateAge = now - lastUpdate.value_or(distantPast);
    return updateAge < 0 || updateAge >= 3600;
}

} // namespace PrayerCore::LocationRefresh
