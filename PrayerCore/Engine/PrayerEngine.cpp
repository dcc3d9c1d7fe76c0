#include "PrayerCore/Engine/PrayerEngine.hpp"

#include "Heliq/CalculationMethod.hpp"
#include "Heliq/PrayerTimes.hpp"
#include "PrayerCore/Engine/PrayerEngineAstronomy.hpp"
#include "PrayerCore/Records/PrayerError.hpp"

#include <cmath>
#include <cstddef>
#include <string>

namespace PrayerCore::PrayerEngine {

namespace {

// The named method whose angles, Isha interval and rounding a profile starts from. The Indonesian and
// custom profiles start from the empty `other` row and set their own values.
Heliq::CalculationMethod baseMethod(CalculationProfile profile)
{
    switch (profile) {
    case CalculationProfile::muslimWorldLeague: return Heliq::CalculationMethod::muslimWorldLeague;
    case CalculationProfile::ummAlQura: return Heliq::CalculationMethod::ummAlQura;
    case CalculationProfile::egyptian: return Heliq::CalculationMethod::egyptian;
    case CalculationProfile::karachi: return Heliq::CalculationMethod::karachi;
    case CalculationProfile::singapore: return Heliq::CalculationMethod::singapore;
    case CalculationProfile::northAmerica: return Heliq::CalculationMethod::northAmerica;
    case CalculationProfile::kemenag:
    case CalculationProfile::muhammadiyah:
    case CalculationProfile::custom: return Heliq::CalculationMethod::other;
    }
    return Heliq::CalculationMethod::other;
}

Heliq::HighLatitudeRule astronomyRule(HighLatitudeRule rule)
{
    switch (rule) {
    case HighLatitudeRule::middleOfNight: return Heliq::HighLatitudeRule::middleOfTheNight;
    case HighLatitudeRule::seventhOfNight: return Heliq::HighLatitudeRule::seventhOfTheNight;
    case HighLatitudeRule::twilightAngle: return Heliq::HighLatitudeRule::twilightAngle;
    }
    return Heliq::HighLatitudeRule::middleOfTheNight;
}

Heliq::Prayer astronomyPrayer(Prayer prayer)
{
    switch (prayer) {
    case Prayer::fajr: return Heliq::Prayer::fajr;
    case Prayer::sunrise: return Heliq::Prayer::sunrise;
    case Prayer::dhuhr: return Heliq::Prayer::dhuhr;
    case Prayer::asr: return Heliq::Prayer::asr;
    case Prayer::maghrib: return Heliq::Prayer::maghrib;
    case Prayer::isha: return Heliq::Prayer::isha;
    }
    return Heliq::Prayer::fajr;
}

[[noreturn]] void fail(PrayerError::Case error) { throw PrayerError(error); }

struct Times {
    Heliq::PrayerTimes times;
    double latitude;  // the latitude that gave them
};

// Whether the astronomy's own times, before any of the user's minutes, follow the day's order. Where
// the sun barely clears the horizon before the polar night it culminates below the Asr altitude or just
// at it, and Asr falls on the Dhuhr minute; with a short night the profile's own offsets can likewise put
// Fajr on Sunrise. Such a day has no usable times at this latitude, just as one without a sunset has none.
bool inDayOrder(const Heliq::PrayerTimes& times)
{
    return times.fajr() < times.sunrise() && times.sunrise() < times.dhuhr() && times.dhuhr() < times.asr()
        && times.asr() < times.maghrib() && times.maghrib() < times.isha();
}

std::optional<Heliq::PrayerTimes> usableTimes(double latitude, double longitude, const Heliq::DateComponents& day,
                                              const Heliq::CalculationParameters& parameters,
                                              const detail::Astronomy& astronomy)
{
    std::optional<Heliq::PrayerTimes> times = astronomy({latitude, longitude}, day, parameters);
    if (times && !inDayOrder(*times)) {
        times.reset();
    }
    return times;
}

// The times at the place's latitude or, where the sun gives none there, at the first latitude that works
// on the way to the equator in half-degree steps; 0 itself is the last one tried.
Times timesWithFallback(const Place& place, const Heliq::DateComponents& day,
                        const Heliq::CalculationParameters& parameters, const detail::Astronomy& astronomy)
{
    if (auto times = usableTimes(place.latitude, place.longitude, day, parameters, astronomy)) {
        return {*times, place.latitude};
    }
    if (place.latitude == 0.0) {
        fail(PrayerError::unavailable);
    }
    const double sign = std::signbit(place.latitude) ? -1.0 : 1.0;
    const double magnitude = std::fabs(place.latitude);
    for (int step = 1;; ++step) {
        // Each latitude is computed afresh from the original so that no rounding error piles up.
        const double latitude = sign * std::fmax(magnitude - 0.5 * step, 0.0);
        if (auto times = usableTimes(latitude, place.longitude, day, parameters, astronomy)) {
            return {*times, latitude};
        }
        if (latitude == 0.0) {
            fail(PrayerError::unavailable);
        }
    }
}

} // namespace

platform::Calendar calendar(const Place& place)
{
    return platform::Calendar::gregorian(place.timeZone());
}

platform::Calendar hijriCalendar(const Place& place, const AppPreferences& preferences)
{
    return platform::Calendar(calendarIdentifier(preferences.hijriMethod), place.timeZone());
}

Heliq::Date noon(Heliq::Date date, const Place& place)
{
    return calendar(place).noon(date).value_or(date);
}

Heliq::CalculationParameters calculationParameters(const AppPreferences& preferences, Heliq::Date day,
                                                   const Place& place)
{
    const Heliq::CalculationParameters base = Heliq::params(baseMethod(preferences.profile));

    // Whatever the profile, the record is an `other` one: no Maghrib angle, no seasonal twilight and
    // none of a method's own offsets, so the named methods' special rules never come into play.
    Heliq::CalculationParameters parameters = Heliq::params(Heliq::CalculationMethod::other);
    parameters.method = Heliq::CalculationMethod::other;
    parameters.maghribAngle.reset();
    parameters.shafaq = Heliq::Shafaq::general;
    parameters.methodAdjustments = Heliq::PrayerAdjustments {};
    parameters.fajrAngle = base.fajrAngle;
    parameters.ishaAngle = base.ishaAngle;
    parameters.ishaInterval = base.ishaInterval;
    parameters.rounding = base.rounding;

    // The Indonesian ministry publishes its times two minutes on the safe side (one minute earlier for
    // Sunrise, which ends Fajr) and rounded up.
    const Heliq::PrayerAdjustments indonesianOffsets {2, -2, 2, 2, 2, 2};
    switch (preferences.profile) {
    case CalculationProfile::kemenag:
        parameters.fajrAngle = 20;
        parameters.ishaAngle = 18;
        parameters.adjustments = indonesianOffsets;
        parameters.rounding = Heliq::Rounding::up;
        break;
    case CalculationProfile::muhammadiyah:
        parameters.fajrAngle = 18;
        parameters.ishaAngle = 18;
        parameters.adjustments = indonesianOffsets;
        parameters.rounding = Heliq::Rounding::up;
        break;
    case CalculationProfile::custom:
        parameters.fajrAngle = preferences.fajrAngle;
        parameters.ishaAngle = preferences.ishaAngle;
        break;
    case CalculationProfile::muslimWorldLeague:
    case CalculationProfile::egyptian:
    case CalculationProfile::karachi:
    case CalculationProfile::singapore:
    case CalculationProfile::northAmerica:
        // These methods put Dhuhr a minute after the transit; the method's own offset is left out of
        // the record, so the minute is carried here.
        parameters.adjustments.dhuhr += 1;
        break;
    case CalculationProfile::ummAlQura:
        if (preferences.ramadanIshaExtension && isRamadan(day, place, preferences)) {
            parameters.ishaInterval = 120;
        }
        break;
    }

    parameters.madhab = preferences.asr == AsrConvention::hanafi ? Heliq::Madhab::hanafi : Heliq::Madhab::shafi;
    parameters.highLatitudeRule = astronomyRule(preferences.highLatitude);
    return parameters;
}

DailySchedule detail::schedule(Heliq::Date date, const Place& place, const AppPreferences& preferences,
                               const Astronomy& astronomy)
{
    if (!place.isValid() || !preferences.isValid()) {
        fail(PrayerError::invalidInput);
    }
    const platform::Calendar cal = calendar(place);
    const std::optional<Heliq::Date> dayStart = cal.startOfDay(date);
    if (!dayStart) {
        fail(PrayerError::unavailable);
    }
    const Heliq::CalculationParameters parameters = calculationParameters(preferences, *dayStart, place);

    // The astronomy reads the numbers it is given as a UTC day. Those of the local day are right for
    // most places; where the zone lies far from the place's meridian (UTC+14 in the central Pacific,
    // or a place kept on a distant zone) that UTC day's Dhuhr falls on a neighbouring local day, and a
    // second pass shifts the numbers by the difference.
    Heliq::Date computeDate = *dayStart;
    for (int pass = 1;; ++pass) {
        const std::optional<Heliq::DateComponents> local = cal.components(computeDate);
        if (!local) {
            fail(PrayerError::unavailable);
        }
        const Heliq::DateComponents day {local->year, local->month, local->day, {}, {}, {}};
        const Times found = timesWithFallback(place, day, parameters, astronomy);

        const std::optional<Heliq::Date> dhuhrDay = cal.startOfDay(found.times.dhuhr());
        if (!dhuhrDay) {
            fail(PrayerError::unavailable);
        }
        if (*dhuhrDay != *dayStart) {
            if (pass == 2) {
                // No transit of the sun falls on this local day at all.
                fail(PrayerError::unavailable);
            }
            const std::optional<std::int64_t> shift = cal.wholeDays(*dhuhrDay, *dayStart);
            const std::optional<Heliq::Date> shifted = shift ? cal.addingDays(*shift, computeDate) : std::nullopt;
            if (!shifted) {
                fail(PrayerError::unavailable);
            }
            computeDate = *shifted;
            continue;
        }

        DailySchedule result;
        result.day = *dayStart;
        result.place = place;
        result.usedPolarFallback = found.latitude != place.latitude;
        const std::vector<Prayer>& prayers = allCases<Prayer>();
        result.events.reserve(prayers.size());
        for (Prayer prayer : prayers) {
            // The user's minutes come after the astronomy's rounding, so they move the rounded minute.
            const auto entry = preferences.adjustments.find(std::string(rawValue(prayer)));
            const double minutes = entry == preferences.adjustments.end() ? 0.0 : static_cast<double>(entry->second);
            result.events.push_back({prayer, found.times.time(astronomyPrayer(prayer)) + minutes * 60.0});
        }
        for (std::size_t index = 1; index < result.events.size(); ++index) {
            if (!(result.events[index - 1].date < result.events[index].date)) {
                fail(PrayerError::invalidSchedule);
            }
        }
        return result;
    }
}

DailySchedule schedule(Heliq::Date date, const Place& place, const AppPreferences& preferences)
{
    static const detail::Astronomy astronomy = &Heliq::PrayerTimes::create;
    return detail::schedule(date, place, preferences, astronomy);
}

} // namespace PrayerCore::PrayerEngine
