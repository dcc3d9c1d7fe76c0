/*
 * Turns one day's solar events into six prayer instants rounded to the minute. create builds a
 * SolarTime for the day and for the next day, takes the night as the span from this sunset to the
 * next sunrise, and finds Asr, Fajr and Isha as the times the sun reaches given altitudes. Fajr
 * and Isha are then held within a safe time: a portion of the night, or a seasonal twilight under
 * the Moonsighting Committee method. Each time then gets the user's offset, the method's offset
 * and the rounding, and the query methods read the six stored results.
 */
#include "Heliq/PrayerTimes.hpp"

#include "Heliq/Angle.hpp"
#include "Heliq/Astronomical.hpp"
#include "Heliq/DateUtilities/DateUtilities.hpp"
#include "Heliq/DateUtilities/UTCGregorianCalendar.hpp"
#include "Heliq/SolarTime.hpp"

#include <cmath>
#include <cstdint>

namespace Heliq {

namespace {

// The Moonsighting Committee's seasonal twilight in minutes: four anchors, linear in the absolute
// latitude, joined piecewise-linearly over the days since the winter solstice.
struct SeasonalAnchors {
    double a, b, c, d;
};

// The year is split into six legs counted from the solstice: days 0 to 90 run from a to b, days 91
// to 136 from b to c, days 137 to 182 from c to d, and then back through c and b to a. Day 114 is
// 23 of the 46 days into the second leg, so its value lies halfway between b and c.
double seasonalOffset(const SeasonalAnchors& anchors, std::int64_t daysSinceSolstice)
{
    const auto [a, b, c, d] = anchors;
    const double k = static_cast<double>(daysSinceSolstice);
    if (daysSinceSolstice < 91) {
        return a + (b - a) / 91 * k;
    }
    if (daysSinceSolstice < 137) {
        return b + (c - b) / 46 * (k - 91);
    }
    if (daysSinceSolstice < 183) {
        return c + (d - c) / 46 * (k - 137);
    }
    if (daysSinceSolstice < 229) {
        return d + (c - d) / 46 * (k - 183);
    }
    if (daysSinceSolstice < 275) {
        return c + (b - c) / 46 * (k - 229);
    }
    return b + (a - b) / 91 * (k - 275);
}

double morningTwilightMinutes(double absoluteLatitude, std::int64_t daysSinceSolstice)
{
    const double l = absoluteLatitude;
    // At the equator all four anchors are 75, so there the morning twilight is 75 minutes on every
    // day.
    return seasonalOffset({75 + 28.65 / 55 * l, 75 + 19.44 / 55 * l, 75 + 32.74 / 55 * l, 75 + 48.10 / 55 * l},
                          daysSinceSolstice);
}

double eveningTwilightMinutes(double absoluteLatitude, std::int64_t daysSinceSolstice, Shafaq shafaq)
{
    const double l = absoluteLatitude;
    switch (shafaq) {
    case Shafaq::ahmer:
        return seasonalOffset({62 + 17.40 / 55 * l, 62 - 7.16 / 55 * l, 62 + 5.12 / 55 * l, 62 + 19.44 / 55 * l},
                              daysSinceSolstice);
    case Shafaq::abyad:
        return seasonalOffset({75 + 25.60 / 55 * l, 75 + 7.16 / 55 * l, 75 + 36.84 / 55 * l, 75 + 81.84 / 55 * l},
                              daysSinceSolstice);
    case Shafaq::general:
        break;
    }
    // Shafaq::general breaks out of the switch so that it reaches this anchor set.
    return seasonalOffset({75 + 25.60 / 55 * l, 75 + 2.050 / 55 * l, 75 - 9.21 / 55 * l, 75 + 6.14 / 55 * l},
                          daysSinceSolstice);
}

struct NightPortions {
    double fajr, isha;
};

NightPortions nightPortions(const CalculationParameters& p, const Coordinates& coordinates)
{
    // An absent rule falls back to recommended(coordinates). Under twilightAngle, an 18 degree
    // Fajr angle gives 18/60 = 0.3 of the night.
    switch (p.highLatitudeRule.value_or(recommended(coordinates))) {
    case HighLatitudeRule::middleOfTheNight: return {1.0 / 2, 1.0 / 2};
    case HighLatitudeRule::seventhOfTheNight: return {1.0 / 7, 1.0 / 7};
    case HighLatitudeRule::twilightAngle: return {p.fajrAngle / 60, p.ishaAngle / 60};
    }
    return {1.0 / 2, 1.0 / 2};
}

std::optional<Date> instant(const std::optional<DateComponents>& components)
{
    if (!components) {
        return std::nullopt;
    }
    return utcGregorianCalendar().date(*components);
}

// Adds whole minutes; absent when the seconds do not fit in 64 bits.
std::optional<Date> addingMinutes(Date date, std::int64_t minutes)
{
    std::int64_t seconds = 0;
    // The builtin returns true on overflow. Minutes whose seconds would exceed int64 therefore
    // give absent rather than a wrapped time. For example, 2 minutes gives 120 seconds.
    if (__builtin_mul_overflow(minutes, std::int64_t{60}, &seconds)) {
        return std::nullopt;
    }
    return date + static_cast<double>(seconds);
}

} // namespace

std::optional<PrayerTimes> PrayerTimes::create(
    const Coordinates& coordinates, const DateComponents& date, const CalculationParameters& parameters)
{
    const double latitude = coordinates.latitude;
    // Latitudes beyond the poles describe no place; rather than produce times for them, refuse.
    if (!std::isfinite(latitude) || !std::isfinite(coordinates.longitude) || std::fabs(latitude) > 90) {
        return std::nullopt;
    }
    const UTCGregorianCalendar& calendar = utcGregorianCalendar();

    // 1. The day, the next day and where the day sits in its year.
    if (!date.year) {
        return std::nullopt;
    }
    const std::int64_t year = *date.year;
    const auto dayInstant = calendar.date(date);
    if (!dayInstant) {
        return std::nullopt;
    }
    const auto tomorrow = calendar.dateByAddingDays(*dayInstant, 1);
    const auto dayOfYear = calendar.ordinalDayOfYear(*dayInstant);
    // The next day's fields are read only if adding a day succeeded. Any failure here makes the
    // whole result absent.
    const auto tomorrowFields = tomorrow ? calendar.dateComponents(*tomorrow) : std::nullopt;
    if (!tomorrow || !dayOfYear || !tomorrowFields) {
        return std::nullopt;
    }
    DateComponents tomorrowDay;
    tomorrowDay.year = tomorrowFields->year;
    tomorrowDay.month = tomorrowFields->month;
    tomorrowDay.day = tomorrowFields->day;

    // 2. Solar events of both days.
    const auto solarTime = SolarTime::create(date, coordinates);
    if (!solarTime) {
        return std::nullopt;
    }
    // Passing today's SolarTime lets the next day reuse the solar positions already computed for
    // today and tomorrow.
    const auto tomorrowSolarTime = SolarTime::create(tomorrowDay, coordinates, &*solarTime);
    if (!tomorrowSolarTime) {
        return std::nullopt;
    }

    // 3. Sunrise, sunset and the night between this sunset and the next sunrise.
    const auto sunriseInstant = calendar.date(solarTime->sunrise());
    const auto sunsetInstant = calendar.date(solarTime->sunset());
    const auto tomorrowSunrise = calendar.date(tomorrowSolarTime->sunrise());
    if (!sunriseInstant || !sunsetInstant || !tomorrowSunrise) {
        return std::nullopt;
    }
    // The night length is a Date difference, in the same seconds that addingMinutes adds. Both
    // safe-time bounds scale it.
    const double night = *tomorrowSunrise - *sunsetInstant;

    // 4. Working values.
    const std::optional<Date> sunrise = sunriseInstant;
    std::optional<Date> maghrib = sunsetInstant;
    const std::optional<Date> dhuhr = calendar.date(solarTime->transit());

    // 5. Asr: the altitude at which an object's shadow is its length times the shadow factor plus
    // its noon shadow.
    const double shadowFactor = static_cast<double>(rawValue(parameters.madhab));
    const double noonZenith = std::fabs(latitude - solarTime->solar().declination.degrees);
    // With shafi (factor 1) and a zero noon zenith, this gives atan(1/1) = 45 degrees. Hanafi
    // gives atan(1/2), about 26.57 degrees. A larger noon zenith lowers the altitude and moves Asr
    // later.
    const double asrAltitude = Angle::fromRadians(std::atan(1 / (shadowFactor + std::tan(Angle(noonZenith).radians())))).degrees;
    const std::optional<Date> asr = instant(solarTime->timeAtAltitude(asrAltitude, true));

    const bool moonsighting = parameters.method == CalculationMethod::moonsightingCommittee;
    const NightPortions portions = nightPortions(parameters, coordinates);
    std::int64_t daysSinceSolstice = 0;
    if (moonsighting) {
        daysSinceSolstice = solsticeOffsetDays(*dayOfYear, year, latitude);
    }

    // 6. and 7. Fajr: the twilight angle, bounded by the safe time.
    std::optional<Date> fajr = instant(solarTime->timeAtAltitude(-parameters.fajrAngle, false));
    // At latitude 55 or more, this method starts Fajr a seventh of the night before sunrise. The
    // check below still keeps Fajr no earlier than the seasonal safe time.
    if (moonsighting && latitude >= 55) {
        fajr = *sunriseInstant - night / 7;
    }
    Date safeFajr;
    if (moonsighting) {
        const double offset = morningTwilightMinutes(std::fabs(latitude), daysSinceSolstice);
        // The offset is in minutes. Multiplying by -60 gives seconds before sunrise, rounded to a
        // whole second, so 75 minutes gives 4500 seconds.
        safeFajr = *sunriseInstant + std::round(-60 * offset);
    } else {
        safeFajr = *sunriseInstant - portions.fajr * night;
    }
    // Fajr takes the later of the angle time and the safe time, or the safe time when the sun
    // never reaches the angle. After this step Fajr always has a value.
    if (!fajr || *fajr < safeFajr) {
        fajr = safeFajr;
    }

    // 8. Isha: a fixed interval after sunset, or the twilight angle bounded by the safe time.
    std::optional<Date> isha;
    // A positive interval puts Isha that many minutes after sunset, with no safe-time bound.
    if (parameters.ishaInterval > 0) {
        isha = addingMinutes(*sunsetInstant, parameters.ishaInterval);
    } else {
        isha = instant(solarTime->timeAtAltitude(-parameters.ishaAngle, true));
        if (moonsighting && latitude >= 55) {
            isha = *sunsetInstant + night / 7;
        }
        Date safeIsha;
        if (moonsighting) {
            const double offset = eveningTwilightMinutes(std::fabs(latitude), daysSinceSolstice, parameters.shafaq);
            safeIsha = *sunsetInstant + std::round(60 * offset);
        } else {
            safeIsha = *sunsetInstant + portions.isha * night;
        }
        // This mirrors Fajr: Isha takes the earlier of the angle time and the safe time.
        if (!isha || *isha > safeIsha) {
            isha = safeIsha;
        }
    }

    // 9. Maghrib may wait for the sun to sink to a given angle, but never past Isha.
    if (parameters.maghribAngle) {
        const auto angleBased = instant(solarTime->timeAtAltitude(-*parameters.maghribAngle, true));
        // The angle time replaces sunset only when it is strictly after sunset and strictly before
        // Isha.
        if (angleBased && *sunsetInstant < *angleBased && (!isha || *isha > *angleBased)) {
            maghrib = angleBased;
        }
    }

    // 10.
    if (!fajr || !sunrise || !dhuhr || !asr || !maghrib || !isha) {
        // Dhuhr and Asr can still be absent here, and so can Isha when its interval overflows. Any
        // gap makes the whole value absent.
        return std::nullopt;
    }

    // 11. The user's offsets, then the method's, then the minute rounding.
    const auto finish = [&](Date time, std::int64_t adjustment, std::int64_t methodAdjustment) -> std::optional<Date> {
        // Both offsets move the unrounded time, and rounding comes last. Overflow in either offset
        // makes that time absent.
        const auto adjusted = addingMinutes(time, adjustment);
        const auto methodAdjusted = adjusted ? addingMinutes(*adjusted, methodAdjustment) : std::nullopt;
        if (!methodAdjusted) {
            return std::nullopt;
        }
        return minuteRounded(*methodAdjusted, parameters.rounding);
    };
    const PrayerAdjustments& a = parameters.adjustments;
    const PrayerAdjustments& m = parameters.methodAdjustments;
    const auto finalFajr = finish(*fajr, a.fajr, m.fajr);
    const auto finalSunrise = finish(*sunrise, a.sunrise, m.sunrise);
    const auto finalDhuhr = finish(*dhuhr, a.dhuhr, m.dhuhr);
    const auto finalAsr = finish(*asr, a.asr, m.asr);
    const auto finalMaghrib = finish(*maghrib, a.maghrib, m.maghrib);
    const auto finalIsha = finish(*isha, a.isha, m.isha);
    if (!finalFajr || !finalSunrise || !finalDhuhr || !finalAsr || !finalMaghrib || !finalIsha) {
        return std::nullopt;
    }

    // 12.
    PrayerTimes result;
    result.fajr_ = *finalFajr;
    result.sunrise_ = *finalSunrise;
    result.dhuhr_ = *finalDhuhr;
    result.asr_ = *finalAsr;
    result.maghrib_ = *finalMaghrib;
    result.isha_ = *finalIsha;
    result.coordinates_ = coordinates;
    result.date_ = date;
    result.calculationParameters_ = parameters;
    return result;
}

// The scan runs from the latest time down, so it relies on the six times being in day order. A
// time between Asr and Maghrib gives asr.
std::optional<Prayer> PrayerTimes::currentPrayer(Date time) const
{
    if (isha_ <= time) return Prayer::isha;
    if (maghrib_ <= time) return Prayer::maghrib;
    if (asr_ <= time) return Prayer::asr;
    if (dhuhr_ <= time) return Prayer::dhuhr;
    if (sunrise_ <= time) return Prayer::sunrise;
    if (fajr_ <= time) return Prayer::fajr;
    return std::nullopt;
}

// The same scan returns the prayer after the one that has begun. Before Fajr, that is Fajr.
std::optional<Prayer> PrayerTimes::nextPrayer(Date time) const
{
    if (isha_ <= time) return std::nullopt;
    if (maghrib_ <= time) return Prayer::isha;
    if (asr_ <= time) return Prayer::maghrib;
    if (dhuhr_ <= time) return Prayer::asr;
    if (sunrise_ <= time) return Prayer::dhuhr;
    if (fajr_ <= time) return Prayer::sunrise;
    return Prayer::fajr;
}

Date PrayerTimes::time(Prayer prayer) const
{
    switch (prayer) {
    case Prayer::fajr: return fajr_;
    case Prayer::sunrise: return sunrise_;
    case Prayer::dhuhr: return dhuhr_;
    case Prayer::asr: return asr_;
    case Prayer::maghrib: return maghrib_;
    case Prayer::isha: return isha_;
    }
    // Reached only for a value outside the six enumerators.
    return fajr_;
}

} // namespace Heliq
