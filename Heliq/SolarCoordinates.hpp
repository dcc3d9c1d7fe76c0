#pragma once

#include "Heliq/Angle.hpp"

namespace Heliq {

// Apparent position of the sun for a Julian date, from a low-precision solar theory with nutation.
struct SolarCoordinates {
    Angle declination;
    Angle rightAscension;
    // Not unwound: the nutation correction is added to the unwound mean sidereal time.
    Angle apparentSiderealTime;

    SolarCoordinates() = default;
    explicit SolarCoordinates(double julianDate);
};

} // namespace Heliq
