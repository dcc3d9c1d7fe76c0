/*
 * Computes the sun's apparent declination, right ascension and apparent sidereal time for one
 * Julian date. The mean longitudes of the sun and moon and the moon's ascending node feed the
 * nutation terms. The obliquity, corrected by the node, turns the apparent longitude into the
 * equatorial position.
 */
#include "Heliq/SolarCoordinates.hpp"

#include "Heliq/Astronomical.hpp"

#include <cmath>

namespace Heliq {

SolarCoordinates::SolarCoordinates(double julianDate)
{
    // t counts Julian centuries since J2000 (Julian date 2451545). That date gives t = 0 and a
    // mean solar longitude of 280.4664567 degrees.
    const double t = (julianDate - 2451545) / 36525;
    const double t2 = t * t;
    const double t3 = std::pow(t, 3);

    const double meanSolarLongitude = unwindAngle(280.4664567 + 36000.76983 * t + 0.0003032 * t2);
    const double meanLunarLongitude = unwindAngle(218.3165 + 481267.8813 * t);
    const double ascendingNode = unwindAngle(125.04452 - 1934.136261 * t + 0.0020708 * t2 + t3 / 450000);
    const double apparentLongitude = sunApparentLongitude(t, meanSolarLongitude);
    // The days since J2000 are taken from the century, not from the Julian date itself.
    const double meanSiderealTime = unwindAngle(
        280.46061837 + 360.98564736629 * (36525 * t) + 0.000387933 * t2 - t3 / 38710000);

    const double l0 = Angle(meanSolarLongitude).radians();
    const double lp = Angle(meanLunarLongitude).radians();
    const double omega = Angle(ascendingNode).radians();
    // The nutation terms are in arcseconds, and dividing by 3600 turns them into degrees.
    const double nutationInLongitude = (-17.2 / 3600) * std::sin(omega) - (1.32 / 3600) * std::sin(2 * l0)
        - (0.23 / 3600) * std::sin(2 * lp) + (0.21 / 3600) * std::sin(2 * omega);
    const double nutationInObliquity = (9.2 / 3600) * std::cos(omega) + (0.57 / 3600) * std::cos(2 * l0)
        + (0.1 / 3600) * std::cos(2 * lp) - (0.09 / 3600) * std::cos(2 * omega);

    const double meanObliquity = 23.439291 - 0.013004167 * t - 0.0000001639 * t2 + 0.0000005036 * t3;
    const double apparentObliquity = meanObliquity + 0.00256 * std::cos(Angle(125.04 - 1934.136 * t).radians());

    const double lambda = Angle(apparentLongitude).radians();
    const double epsilon = Angle(apparentObliquity).radians();
    declination = Angle::fromRadians(std::asin(std::sin(epsilon) * std::sin(lambda)));
    rightAscension = unwindAngle(
        Angle::fromRadians(std::atan2(std::cos(epsilon) * std::sin(lambda), std::cos(lambda))).degrees);
    // This is the mean sidereal time plus the nutation in longitude projected by the true
    // obliquity, and it is left unwound.
    apparentSiderealTime = meanSiderealTime
        + nutationInLongitude * std::cos(Angle(meanObliquity + nutationInObliquity).radians());
}

} // namespace Heliq
