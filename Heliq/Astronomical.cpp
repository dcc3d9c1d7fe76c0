#include "Heliq/Astronomical.hpp"

#include "Heliq/Angle.hpp"

#include <cmath>
#include <limits>

namespace Heliq {

namespace {

// Truncation toward zero of a product that must fit in a 64-bit integer; NaN when it does not.
double truncatedInteger(double value)
{
    constexpr double limit = 9.2e18;
    if (!(value > -limit && value < limit)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return static_cast<double>(static_cast<std::int64_t>(value));
}

double fraction(double x) { return x - std::floor(x); }

} // namespace

double unwindAngle(double degrees) { return degrees - 360 * std::floor(degrees / 360); }

double julianDate(const DateComponents& components)
{
    std::int64_t year = components.year.value_or(1);
    std::int64_t month = components.month.value_or(1);
    const std::int64_t day = components.day.value_or(1);
    const std::int64_t hour = components.hour.value_or(0);
    const std::int64_t minute = components.minute.value_or(0);

    // Beyond this the products below cannot fit in 64 bits anyway; stopping here also keeps the
    // integer steps from overflowing.
    constexpr std::int64_t limit = 1'000'000'000'000'000;
    if (year > limit || year < -limit || month > limit || month < -limit) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    // Integer division truncates toward zero here, as the formula wants.
    const std::int64_t b = 2 - year / 100 + year / 400;
    const double i0 = truncatedInteger(365.25 * static_cast<double>(year + 4716));
    const double i1 = truncatedInteger(30.6001 * static_cast<double>(month + 1));
    const double dayFraction = static_cast<double>(day)
        + (static_cast<double>(hour) + static_cast<double>(minute) / 60) / 24;
    return i0 + i1 + dayFraction + static_cast<double>(b) - 1524.5;
}

double sunApparentLongitude(double century, double meanLongitude)
{
    const double t = century;
    // The square is formed first and then scaled, the same way the solar position forms it.
    const double t2 = t * t;
    const double meanAnomaly = Angle(unwindAngle(357.52911 + 35999.05029 * t - 0.0001537 * t2)).radians();
    const double centre = (1.914602 - 0.004817 * t - 0.000014 * t2) * std::sin(meanAnomaly)
        + (0.019993 - 0.000101 * t) * std::sin(2 * meanAnomaly) + 0.000289 * std::sin(3 * meanAnomaly);
    const double omega = Angle(125.04 - 1934.136 * t).radians();
    return unwindAngle(meanLongitude + centre - 0.00569 - 0.00478 * std::sin(omega));
}

double transitEstimate(double longitude, double siderealTime, double rightAscension)
{
    double m0 = fraction((rightAscension - longitude - siderealTime) / 360);
    const double noon = fraction((12 - longitude / 15) / 24);
    if (m0 - noon > 0.5) {
        m0 -= 1;
    } else if (noon - m0 > 0.5) {
        m0 += 1;
    }
    return m0;
}

double interpolate(double y2, double y1, double y3, double n)
{
    const double a = y2 - y1;
    const double b = y3 - y2;
    const double c = b - a;
    return y2 + (n / 2) * (a + b + n * c);
}

double interpolateAngles(double y2, double y1, double y3, double n)
{
    const double a = unwindAngle(y2 - y1);
    const double b = unwindAngle(y3 - y2);
    const double c = b - a;
    return unwindAngle(y2 + (n / 2) * (a + b + n * c));
}

std::int64_t solsticeOffsetDays(std::int64_t dayOfYear, std::int64_t year, double latitude)
{
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    const std::int64_t daysInYear = leap ? 366 : 365;
    // Written so that no intermediate sum can overflow, whatever day number comes in.
    if (latitude >= 0) {
        return dayOfYear >= daysInYear - 10 ? dayOfYear - (daysInYear - 10) : dayOfYear + 10;
    }
    const std::int64_t solstice = leap ? 173 : 172;
    return dayOfYear < solstice ? dayOfYear + (daysInYear - solstice) : dayOfYear - solstice;
}

} // namespace Heliq
