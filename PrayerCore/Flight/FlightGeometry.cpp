#include "PrayerCore/Flight/FlightGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace PrayerCore::FlightGeometry {

namespace {

// Written as "times pi, over 180" (and back as "times 180, over pi") rather than as one
// multiplication by a rounded ratio: the two differ in the last bit for about a quarter of all
// angles, and the conversions here must round exactly like those of the rest of the astronomy.
constexpr double radians(double angle) { return angle * std::numbers::pi / 180.0; }
constexpr double degrees(double angle) { return angle * 180.0 / std::numbers::pi; }

double sinDeg(double angle) { return std::sin(radians(angle)); }
double cosDeg(double angle) { return std::cos(radians(angle)); }

} // namespace

Vector3 unitVector(double latitude, double longitude)
{
    const double phi = radians(latitude);
    const double lambda = radians(longitude);
    const double cosPhi = std::cos(phi);
    return {cosPhi * std::cos(lambda), cosPhi * std::sin(lambda), std::sin(phi)};
}

std::optional<RouteGeometry> routeGeometry(double departureLatitude, double departureLongitude,
                                           double arrivalLatitude, double arrivalLongitude)
{
    RouteGeometry route;
    route.departure = unitVector(departureLatitude, departureLongitude);
    route.arrival = unitVector(arrivalLatitude, arrivalLongitude);
    route.departureLatitude = departureLatitude;
    route.departureLongitude = departureLongitude;
    if (route.departure == route.arrival) {
        // acos of a dot product that rounds to just below 1 would give a tiny false angle.
        route.centralAngle = 0.0;
    } else {
        const Vector3& a = route.departure;
        const Vector3& b = route.arrival;
        const double dot = a.x * b.x + a.y * b.y + a.z * b.z;
        route.centralAngle = std::acos(std::clamp(dot, -1.0, 1.0));
    }
    if (!(std::numbers::pi - route.centralAngle > antipodalLimit)) {
        return std::nullopt;
    }
    return route;
}

GeoPoint greatCirclePoint(const RouteGeometry& route, double f)
{
    const double theta = route.centralAngle;
    if (theta < coincidentLimit) {
        return {route.departureLatitude, route.departureLongitude};
    }
    const double sinTheta = std::sin(theta);
    const double a = std::sin((1.0 - f) * theta) / sinTheta;
    const double b = std::sin(f * theta) / sinTheta;
    const double x = a * route.departure.x + b * route.arrival.x;
    const double y = a * route.departure.y + b * route.arrival.y;
    const double z = a * route.departure.z + b * route.arrival.z;
    return {degrees(std::atan2(z, std::hypot(x, y))), degrees(std::atan2(y, x))};
}

SolarSample solarPosition(double secondsSince1970, double latitude, double longitude,
                          double shadowFactor)
{
    const double t = secondsSince1970;
    // Julian centuries since J2000.0.
    const double T = (t / 86400.0 + 2440587.5 - 2451545.0) / 36525.0;

    double L0 = (0.0003032 * T + 36000.76983) * T + 280.46646;
    L0 = std::fmod(std::fmod(L0, 360.0) + 360.0, 360.0);
    // The mean anomaly is used as it comes; only its sines enter.
    const double M = (-0.0001537 * T + 35999.05029) * T + 357.52911;

    const double sinM = sinDeg(M);
    const double sin2M = sinDeg(2.0 * M);
    const double C = (1.914602 - (0.000014 * T + 0.004817) * T) * sinM
                     + (-0.000101 * T + 0.019993) * sin2M + 0.000289 * sinDeg(3.0 * M);

    const double omega = -1934.136 * T + 125.04;
    const double epsilon = 23.439291 - 0.0130042 * T + 0.00256 * cosDeg(omega);

    const double lambdaSun = L0 + C - 0.00569 - 0.00478 * sinDeg(omega);
    const double delta = degrees(std::asin(sinDeg(lambdaSun) * sinDeg(epsilon)));

    // Equation of time, in radians and then minutes.
    const double tanHalfEpsilon = std::tan(radians(epsilon / 2.0));
    const double y = tanHalfEpsilon * tanHalfEpsilon;
    const double E = y * sinDeg(2.0 * L0) - 0.033417268 * sinM
                     + 0.066834536 * y * sinM * cosDeg(2.0 * L0)
                     - 0.5 * y * y * sinDeg(4.0 * L0) - 0.000348973062682445 * sin2M;
    const double eMinutes = degrees(E) * 4.0;

    const double u = std::fmod(std::fmod(t, 86400.0) + 86400.0, 86400.0);
    const double S =
        std::fmod(std::fmod(u / 60.0 + eMinutes + 4.0 * longitude, 1440.0) + 1440.0, 1440.0);
    const double H = S / 4.0 - 180.0;

    const double sinAltitude =
        cosDeg(H) * cosDeg(latitude) * cosDeg(delta) + sinDeg(delta) * sinDeg(latitude);

    SolarSample sample;
    sample.altitude = degrees(std::asin(std::clamp(sinAltitude, -1.0, 1.0)));
    sample.hourAngle = H;
    sample.asrAltitude = degrees(std::atan(1.0 / (std::tan(radians(std::fabs(latitude - delta))) + shadowFactor)));
    return sample;
}

} // namespace PrayerCore::FlightGeometry
