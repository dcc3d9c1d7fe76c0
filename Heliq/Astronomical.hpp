#pragma once

#include "Heliq/DateUtilities/DateComponents.hpp"

#include <cstdint>

namespace Heliq {

// Brings an angle in degrees into [0, 360): x - 360*floor(x/360).
double unwindAngle(double degrees);

// The Julian date of calendar components: year, month and day default to 1, hour and minute to 0,
// seconds are ignored. Components so large that the calendar products leave the 64-bit range give
// NaN, which every later step treats as not computable.
double julianDate(const DateComponents& components);

// Apparent longitude of the sun in [0, 360) degrees for Julian century T and mean longitude L0.
double sunApparentLongitude(double century, double meanLongitude);

// First estimate of the transit as a fraction of the UTC day. Kept on the same side of the day as
// the local noon, so it can come out slightly below 0 or above 1 near the date line.
double transitEstimate(double longitude, double siderealTime, double rightAscension);

// Three-point interpolation at day fraction n of the values of the day before (y1), the day (y2)
// and the day after (y3).
double interpolate(double y2, double y1, double y3, double n);

// The same for angles in degrees: the differences are unwound before use and the result too.
double interpolateAngles(double y2, double y1, double y3, double n);

// Days since the winter solstice of the observer's hemisphere: 0 at about 21 December in the north
// and about 21 June in the south.
std::int64_t solsticeOffsetDays(std::int64_t dayOfYear, std::int64_t year, double latitude);

} // namespace Heliq
