/*
 * Checks that Qibla gives the initial great-circle bearing from an observer to the Kaaba, in
 * degrees clockwise from north and in [0, 360). Known city bearings and the two meridian cases fix
 * absolute values. A grid sweep compares each point with an independent textbook formula.
 * Non-finite input must give NaN instead of failing.
 */
#include "Heliq/Qibla.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Heliq;

namespace {

// These are the target for the reference bearing, so the sweep's 1e-9 tolerance only passes if
// they match the target Qibla itself uses.
constexpr double kaabaLatitude = 21.4225241;
constexpr double kaabaLongitude = 39.8261818;

// Initial great-circle bearing in its usual textbook form, for comparison.
double bearing(double lat1, double lon1, double lat2, double lon2)
{
    // r turns degrees into radians. y and x are the east and north parts of the direction, so
    // atan2 gives a signed angle in (-180, 180]; for example -65 is shifted to 295 to match
    // Qibla's range.
    const double r = 3.141592653589793 / 180;
    const double dl = (lon2 - lon1) * r;
    const double y = std::sin(dl) * std::cos(lat2 * r);
    const double x = std::cos(lat1 * r) * std::sin(lat2 * r) - std::sin(lat1 * r) * std::cos(lat2 * r) * std::cos(dl);
    const double degrees = std::atan2(y, x) / r;
    return degrees < 0 ? degrees + 360 : degrees;
}

TEST(Qibla, KnownBearings)
{
    EXPECT_NEAR(Qibla({40.7128, -74.0060}).direction, 58.48, 0.005);  // New York
    EXPECT_NEAR(Qibla({-6.2088, 106.8456}).direction, 295.15, 0.005); // Jakarta
    EXPECT_NEAR(Qibla({51.5074, -0.1278}).direction, 118.99, 0.01);   // London
    // On the Kaaba's meridian the bearing is due south from the north and due north from the south.
    EXPECT_NEAR(Qibla({60, kaabaLongitude}).direction, 180, 1e-9);
    // From the south the bearing is 0 or just under 360. Adding 180 and taking fmod maps both to
    // about 180, so the check holds whichever side of the wrap the result lands.
    EXPECT_NEAR(std::fmod(Qibla({-30, kaabaLongitude}).direction + 180, 360), 180, 1e-9);
}

TEST(Qibla, AgreesWithTheGreatCircleBearingEverywhere)
{
    // Steps of 7.3 and 11.1 degrees keep clear of the poles and reach many irregular points. The
    // difference is taken both ways round the circle, so 359.9999 against 0.0001 counts as close.
    for (double latitude = -89; latitude <= 89; latitude += 7.3) {
        for (double longitude = -180; longitude < 180; longitude += 11.1) {
            const double direction = Qibla({latitude, longitude}).direction;
            EXPECT_GE(direction, 0);
            EXPECT_LT(direction, 360);
            const double expected = bearing(latitude, longitude, kaabaLatitude, kaabaLongitude);
            const double difference = std::fabs(direction - expected);
            EXPECT_LT(std::min(difference, 360 - difference), 1e-9) << latitude << ", " << longitude;
        }
    }
}

TEST(Qibla, NonFiniteCoordinatesGiveNaNNotACrash)
{
    // A NaN latitude or an infinite longitude must pass through as a NaN direction rather than
    // throwing.
    EXPECT_TRUE(std::isnan(Qibla({std::numeric_limits<double>::quiet_NaN(), 0}).direction));
    EXPECT_TRUE(std::isnan(Qibla({0, std::numeric_limits<double>::infinity()}).direction));
}

} // namespace
