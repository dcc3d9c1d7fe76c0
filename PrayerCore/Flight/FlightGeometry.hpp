#pragma once

#include <optional>

// The geometry and the small solar model behind the in-flight estimate. They are kept apart from
// the estimator so that the tests and benchmarks can check them on their own; nothing outside the
// flight code needs them.
namespace PrayerCore::FlightGeometry {

struct Vector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    bool operator==(const Vector3&) const = default;
};

// A latitude and longitude in degrees.
struct GeoPoint {
    double latitude = 0.0;
    double longitude = 0.0;
};

// The great circle from the departure to the arrival airport.
struct RouteGeometry {
    Vector3 departure;           // unit vector of the departure airport
    Vector3 arrival;             // unit vector of the arrival airport
    double centralAngle = 0.0;   // radians, 0 ... pi
    double departureLatitude = 0.0;   // degrees
    double departureLongitude = 0.0;  // degrees
};

// The sun seen from one point at one instant, all in degrees.
struct SolarSample {
    double altitude = 0.0;     // of the sun's centre, without refraction
    double hourAngle = 0.0;    // negative before local solar noon, in [-180, 180)
    double asrAltitude = 0.0;  // altitude at which the Asr shadow condition holds
};

// Mean Earth radius in kilometres, for the route distance.
inline constexpr double earthRadiusKM = 6371.0088;
// Routes whose end points are closer to antipodal than this (pi minus the central angle) have no
// single great circle worth following.
inline constexpr double antipodalLimit = 1e-7;
// Below this central angle both airports count as one point.
inline constexpr double coincidentLimit = 1e-10;

// Unit vector of a latitude and longitude in degrees.
Vector3 unitVector(double latitude, double longitude);

// The route between two points in degrees; none when they are (nearly) antipodal.
std::optional<RouteGeometry> routeGeometry(double departureLatitude, double departureLongitude,
                                           double arrivalLatitude, double arrivalLongitude);

// The point at fraction `f` of the route (0 departure, 1 arrival), in degrees.
GeoPoint greatCirclePoint(const RouteGeometry& route, double f);

// The sun at `secondsSince1970` seen from `latitude`/`longitude` (degrees); `shadowFactor` is 1 for
// the standard Asr rule and 2 for the Hanafi one.
SolarSample solarPosition(double secondsSince1970, double latitude, double longitude,
                          double shadowFactor);

} // namespace PrayerCore::FlightGeometry
