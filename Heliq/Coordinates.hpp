#pragma once

namespace Heliq {

// A place on the Earth in degrees: latitude north positive, longitude east positive. No range is
// enforced here; the computations decide what they can work with.
struct Coordinates {
    double latitude = 0.0;
    double longitude = 0.0;

    bool operator==(const Coordinates&) const = default;
};

} // namespace Heliq
