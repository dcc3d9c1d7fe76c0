#pragma once

#include "Heliq/Coordinates.hpp"

namespace Heliq {

// The initial great-circle bearing from a place to the Kaaba, in degrees clockwise from true north
// within [0, 360). Coordinates that are not finite give NaN.
struct Qibla {
    double direction = 0.0;

    explicit Qibla(const Coordinates& coordinates);
};

} // namespace Heliq
