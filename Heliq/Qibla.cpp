#include "Heliq/Qibla.hpp"

#include "Heliq/Angle.hpp"
#include "Heliq/Astronomical.hpp"

#include <cmath>

namespace Heliq {

namespace {

// The Kaaba at 21.4225241 N, 39.8261818 E: its longitude in radians and the tangent of its latitude.
constexpr double kaabaLongitude = 0.6950980009078418;
constexpr double tanKaabaLatitude = 0.39234928046728823;

} // namespace

Qibla::Qibla(const Coordinates& coordinates)
{
    const double phi = Angle(coordinates.latitude).radians();
    const double lambda = Angle(coordinates.longitude).radians();
    const double delta = kaabaLongitude - lambda;
    direction = unwindAngle(Angle::fromRadians(std::atan2(
                                std::sin(delta), std::cos(phi) * tanKaabaLatitude - std::sin(phi) * std::cos(delta)))
                                .degrees);
}

} // namespace Heliq
