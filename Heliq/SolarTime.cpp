/*
 * Computes one day's transit, sunrise and sunset, and the times at other solar altitudes. create
 * sets the day's hour and minute to zero, takes the sun's position for the day before, the day and
 * the day after, and estimates transit with one correction. hourAngle gives the hour angle of an
 * altitude, and correctedHours refines the time at that offset from the approximate transit by one
 * step. timeAtAltitude reuses the stored positions and approxTransit_, so it needs a value made by
 * create.
 */
#include "Heliq/SolarTime.hpp"

#include "Heliq/Astronomical.hpp"
#include "Heliq/DateUtilities/DateUtilities.hpp"

#include <cmath>

namespace Heliq {

namespace {

// Sine of the standard altitude of sunrise and sunset, -50/60 degree (refraction and the sun's radius).
constexpr double sinOfHorizonAltitude = -0.014543897651582656;

// Hour angle in degrees at which the sun has the altitude whose sine is given; NaN when the sun
// never gets there on this day.
double hourAngle(double sinAltitude, double latitude, double declination)
{
    const double phi = Angle(latitude).radians();
    const double delta = Angle(declination).radians();
    const double cosH0 = (sinAltitude - std::sin(phi) * std::sin(delta)) / (std::cos(phi) * std::cos(delta));
    // The negated range test also rejects NaN. A division by zero and a sun that stays above or
    // below the altitude therefore both give NaN.
    if (!(cosH0 >= -1 && cosH0 <= 1)) {
        return NAN;
    }
    return Angle::fromRadians(std::acos(cosH0)).degrees;
}

} // namespace

double SolarTime::correctedHours(double hourAngleOffset, double altitude) const
{
    const double longitude = observer_.longitude;
    // m is the fraction of the day from 0h. A full 360 degrees of hour angle is one day, so an
    // offset of 90 adds 0.25, which is six hours.
    const double m = approxTransit_ + hourAngleOffset / 360;
    const double theta = unwindAngle(solar_.apparentSiderealTime.degrees + 360.985647 * m);
    const double alpha = interpolateAngles(
        solar_.rightAscension.degrees, prevSolar_.rightAscension.degrees, nextSolar_.rightAscension.degrees, m);
    const double delta
        = interpolate(solar_.declination.degrees, prevSolar_.declination.degrees, nextSolar_.declination.degrees, m);
    const double localHourAngle = Angle(theta + longitude - alpha).radians();
    const double phi = Angle(observer_.latitude).radians();
    const double deltaRadians = Angle(delta).radians();
    const double reached = Angle::fromRadians(std::asin(std::sin(phi) * std::sin(deltaRadians)
                                                  + std::cos(phi) * std::cos(deltaRadians) * std::cos(localHourAngle)))
                               .degrees;
    // One step divides the altitude error by its rate of change with hour angle, scaled by 360
    // into a fraction of the day. Multiplying by 24 then gives hours, so m = 0.5 gives 12.
    const double correction
        = (reached - altitude) / (360 * std::cos(deltaRadians) * std::cos(phi) * std::sin(localHourAngle));
    return (m + correction) * 24;
}

std::optional<SolarTime> SolarTime::create(const DateComponents& day, const Coordinates& observer)
{
    return create(day, observer, nullptr);
}

std::optional<SolarTime> SolarTime::create(
    const DateComponents& day, const Coordinates& observer, const SolarTime* dayBefore)
{
    SolarTime s;
    s.date_ = day;
    s.date_.hour = 0;
    s.date_.minute = 0;
    s.observer_ = observer;

    const double jd = julianDate(s.date_);
    s.julianDate_ = jd;
    // The positions are reused only when dayBefore's Julian date is exactly one less. Otherwise
    // all three are evaluated afresh.
    if (dayBefore && dayBefore->julianDate_ + 1 == jd && jd - 1 == dayBefore->julianDate_) {
        s.prevSolar_ = dayBefore->solar_;
        s.solar_ = dayBefore->nextSolar_;
    } else {
        s.prevSolar_ = SolarCoordinates(jd - 1);
        s.solar_ = SolarCoordinates(jd);
    }
    s.nextSolar_ = SolarCoordinates(jd + 1);

    const double longitude = observer.longitude;
    const double siderealTime = s.solar_.apparentSiderealTime.degrees;
    const double m0 = transitEstimate(longitude, siderealTime, s.solar_.rightAscension.degrees);
    s.approxTransit_ = m0;

    // Transit: one correction of the hour angle, brought into (-180, 180] when it strays.
    const double theta = unwindAngle(siderealTime + 360.985647 * m0);
    const double alpha = interpolateAngles(
        s.solar_.rightAscension.degrees, s.prevSolar_.rightAscension.degrees, s.nextSolar_.rightAscension.degrees, m0);
    double h = theta + longitude - alpha;
    // An hour angle outside plus or minus 180 is wrapped by whole turns, so 350 becomes -10 and
    // the transit shifts by less than half a day.
    if (std::fabs(h) > 180) {
        h = h - 360 * std::round(h / 360);
    }
    const double transitHours = (m0 - h / 360) * 24;

    // The horizon's hour angle; NaN (no sunrise or sunset) carries through to absent times below.
    const double h0 = hourAngle(sinOfHorizonAltitude, observer.latitude, s.solar_.declination.degrees);
    constexpr double horizonAltitude = -0.8333333333333334;
    // Sunrise lies h0 degrees before transit and sunset h0 degrees after it. A NaN h0 makes both
    // hours NaN.
    const double sunriseHours = s.correctedHours(-h0, horizonAltitude);
    const double sunsetHours = s.correctedHours(h0, horizonAltitude);

    // If any of the three times fails to convert, the whole SolarTime is absent.
    auto transit = dateComponents(transitHours, s.date_);
    if (!transit) {
        return std::nullopt;
    }
    auto sunrise = dateComponents(sunriseHours, s.date_);
    if (!sunrise) {
        return std::nullopt;
    }
    auto sunset = dateComponents(sunsetHours, s.date_);
    if (!sunset) {
        return std::nullopt;
    }
    s.transit_ = *transit;
    s.sunrise_ = *sunrise;
    s.sunset_ = *sunset;
    return s;
}

std::optional<DateComponents> SolarTime::timeAtAltitude(double altitude, bool afterTransit) const
{
    // The altitude is looked up by its sine, for example sin(-18 degrees). afterTransit picks the
    // evening side with a positive hour angle and the morning side with a negative one.
    const double h0 = hourAngle(std::sin(Angle(altitude).radians()), observer_.latitude, solar_.declination.degrees);
    if (std::isnan(h0)) {
        return std::nullopt;
    }
    return dateComponents(correctedHours(afterTransit ? h0 : -h0, altitude), date_);
}

} // namespace Heliq
