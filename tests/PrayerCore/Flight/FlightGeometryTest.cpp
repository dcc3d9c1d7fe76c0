// The route geometry and the small solar model behind the in-flight estimate, checked against
// physical facts rather than against their own formulas.

#include "PrayerCore/Flight/FlightGeometry.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

using namespace PrayerCore::FlightGeometry;

double utc(int year, unsigned month, unsigned day, int hour = 0, int minute = 0)
{
    using namespace std::chrono;
    const sys_days days {std::chrono::year {year} / std::chrono::month {month} / std::chrono::day {day}};
    return static_cast<double>(days.time_since_epoch().count()) * 86400.0 + hour * 3600.0 + minute * 60.0;
}

TEST(FlightGeometry, EquationOfTimeShowsInTheHourAngleAtGreenwichNoon)
{
    // At 12:00 UTC on the prime meridian the hour angle is the equation of time (minutes / 4 degrees):
    // about +16.4 minutes in early November and about -14.2 minutes in mid February.
    EXPECT_NEAR(solarPosition(utc(2024, 11, 3, 12), 0, 0, 1).hourAngle * 4, 16.4, 0.3);
    EXPECT_NEAR(solarPosition(utc(2024, 2, 11, 12), 0, 0, 1).hourAngle * 4, -14.2, 0.3);
    // Twelve hours later it is near the other end of its range.
    EXPECT_NEAR(std::fabs(solarPosition(utc(2024, 11, 4, 0), 0, 0, 1).hourAngle), 180 - 4.1, 0.3);
}

TEST(FlightGeometry, SunStandsOverheadAtTheTropicAtSolsticeNoon)
{
    // 2024-06-20 at local solar noon on the Tropic of Cancer the sun is at the zenith, to within the
    // hour angle left over at this sample.
    const double t = utc(2024, 6, 20, 12);
    const SolarSample noon = solarPosition(t, 23.44, 0.4, 1);
    EXPECT_GT(noon.altitude, 89.8);
    EXPECT_NEAR(noon.hourAngle, 0.0, 0.15);
    // With the sun overhead a body's shadow equals its height (45 degrees), twice it for Hanafi.
    EXPECT_NEAR(noon.asrAltitude, 45.0, 0.1);
    EXPECT_NEAR(solarPosition(t, 23.44, 0.4, 2).asrAltitude, std::atan(0.5) * 180 / M_PI, 0.1);
    // At the pole it is as high as the declination, at the opposite tropic it is 47 degrees lower.
    EXPECT_NEAR(solarPosition(t, 90, 0, 1).altitude, 23.44, 0.05);
    EXPECT_NEAR(solarPosition(t, -23.44, 0.4, 1).altitude, 90 - 46.88, 0.1);
}

TEST(FlightGeometry, HourAngleAndAltitudeStayInRange)
{
    for (double t = utc(1900, 1, 1); t < utc(2101, 1, 1); t += 86400.0 * 365.25 * 7.3 + 3607.0) {
        for (double longitude : {-180.0, -73.0, 0.0, 106.6, 180.0}) {
            const SolarSample sample = solarPosition(t, 51.5, longitude, 1);
            EXPECT_GE(sample.hourAngle, -180.0);
            EXPECT_LT(sample.hourAngle, 180.0);
            EXPECT_LE(std::fabs(sample.altitude), 90.0);
        }
    }
    // Before 1970 the seconds of the day still count from midnight UTC.
    EXPECT_NEAR(solarPosition(utc(1950, 3, 20, 12), 0, 0, 1).hourAngle, solarPosition(utc(1951, 3, 20, 12), 0, 0, 1).hourAngle,
                0.3);
}

TEST(FlightGeometry, RouteEndsAtItsAirportsAndMeasuresTheGreatCircle)
{
    const auto route = routeGeometry(-6.12557, 106.6559, 21.679564, 39.156536);
    ASSERT_TRUE(route.has_value());
    // Jakarta to Jeddah is a little under 8000 km.
    EXPECT_NEAR(route->centralAngle * earthRadiusKM, 7971, 5);
    const GeoPoint start = greatCirclePoint(*route, 0.0);
    const GeoPoint end = greatCirclePoint(*route, 1.0);
    EXPECT_NEAR(start.latitude, -6.12557, 1e-9);
    EXPECT_NEAR(start.longitude, 106.6559, 1e-9);
    EXPECT_NEAR(end.latitude, 21.679564, 1e-9);
    EXPECT_NEAR(end.longitude, 39.156536, 1e-9);
}

TEST(FlightGeometry, MidpointsOfSimpleArcs)
{
    // A quarter of the equator, and a meridian from the equator to the pole.
    const auto equator = routeGeometry(0, 0, 0, 90);
    ASSERT_TRUE(equator.has_value());
    EXPECT_NEAR(equator->centralAngle, M_PI / 2, 1e-12);
    EXPECT_NEAR(greatCirclePoint(*equator, 0.5).latitude, 0.0, 1e-12);
    EXPECT_NEAR(greatCirclePoint(*equator, 0.5).longitude, 45.0, 1e-12);
    const auto meridian = routeGeometry(0, 10, 90, 10);
    ASSERT_TRUE(meridian.has_value());
    EXPECT_NEAR(greatCirclePoint(*meridian, 1.0 / 3).latitude, 30.0, 1e-9);
    EXPECT_NEAR(greatCirclePoint(*meridian, 1.0 / 3).longitude, 10.0, 1e-9);
    // Across the antimeridian the short way round is taken.
    const auto dateLine = routeGeometry(0, 170, 0, -170);
    ASSERT_TRUE(dateLine.has_value());
    EXPECT_NEAR(std::fabs(greatCirclePoint(*dateLine, 0.5).longitude), 180.0, 1e-9);
}

// Degrees become radians as "times pi, over 180" and radians degrees as "times 180, over pi", the
// way the rest of the astronomy converts them; one multiplication by a rounded ratio would be off
// in the last bit for these angles.
TEST(FlightGeometry, AnglesConvertLikeTheRestOfTheAstronomy)
{
    const double latitude = 7.3;
    const double longitude = 12.34;
    ASSERT_NE(latitude * M_PI / 180, latitude * (M_PI / 180));
    ASSERT_NE(std::sin(longitude * M_PI / 180), std::sin(longitude * (M_PI / 180)));
    const Vector3 u = unitVector(latitude, longitude);
    EXPECT_EQ(u.z, std::sin(latitude * M_PI / 180));
    EXPECT_EQ(u.y, std::cos(latitude * M_PI / 180) * std::sin(longitude * M_PI / 180));

    // On the equator from longitude 0 to 77 the point's longitude is atan2(B sin 77, A + B cos 77).
    const auto equator = routeGeometry(0, 0, 0, 77);
    ASSERT_TRUE(equator.has_value());
    const double f = 0.1;
    const double theta = equator->centralAngle;
    const double a = std::sin((1 - f) * theta) / std::sin(theta);
    const double b = std::sin(f * theta) / std::sin(theta);
    const double radians = std::atan2(b * equator->arrival.y, a + b * equator->arrival.x);
    ASSERT_NE(radians * 180 / M_PI, radians * (180 / M_PI));
    EXPECT_EQ(greatCirclePoint(*equator, f).longitude, radians * 180 / M_PI);
}

TEST(FlightGeometry, CoincidentAndAntipodalEnds)
{
    const auto same = routeGeometry(21.4, 39.8, 21.4, 39.8);
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->centralAngle, 0.0);
    const GeoPoint point = greatCirclePoint(*same, 0.37);
    EXPECT_EQ(point.latitude, 21.4);
    EXPECT_EQ(point.longitude, 39.8);

    EXPECT_FALSE(routeGeometry(0, 0, 0, 180).has_value());
    EXPECT_FALSE(routeGeometry(10, 20, -10, -160).has_value());
    EXPECT_FALSE(routeGeometry(90, 0, -90, 0).has_value());
    // A hundred-thousandth of a radian short of antipodal still has one great circle.
    EXPECT_TRUE(routeGeometry(0, 0, 0, 180 - 1e-6 * 180 / M_PI * 10).has_value());
}

} // namespace
