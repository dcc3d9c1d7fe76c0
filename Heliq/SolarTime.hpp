#pragma once

#include "Heliq/Coordinates.hpp"
#include "Heliq/DateUtilities/DateComponents.hpp"
#include "Heliq/SolarCoordinates.hpp"

#include <optional>

namespace Heliq {

// One UTC day's solar events at one place: transit, sunrise and sunset, each refined by
// interpolating the sun's position over the day before, the day and the day after. The three
// positions are kept so that times at other altitudes cost no further solar evaluation.
class SolarTime {
public:
    // Absent when the transit, sunrise or sunset cannot be computed (polar day or night, or input
    // that gives no finite time).
    static std::optional<SolarTime> create(const DateComponents& day, const Coordinates& observer);

    // The time (components of `date()`'s day, hours possibly outside 0...23) at which the sun has
    // `altitude` degrees (negative below the horizon) before or after transit; absent when the sun
    // does not reach that altitude on this day.
    std::optional<DateComponents> timeAtAltitude(double altitude, bool afterTransit) const;

    const DateComponents& date() const { return date_; }
    const Coordinates& observer() const { return observer_; }
    const SolarCoordinates& solar() const { return solar_; }
    const DateComponents& transit() const { return transit_; }
    const DateComponents& sunrise() const { return sunrise_; }
    const DateComponents& sunset() const { return sunset_; }
    const SolarCoordinates& prevSolar() const { return prevSolar_; }
    const SolarCoordinates& nextSolar() const { return nextSolar_; }
    double approxTransit() const { return approxTransit_; }

private:
    friend class PrayerTimes;

    SolarTime() = default;

    // As create(), but takes the positions it shares with `dayBefore` (the sun's position depends
    // on the Julian date alone) instead of evaluating them again.
    static std::optional<SolarTime> create(
        const DateComponents& day, const Coordinates& observer, const SolarTime* dayBefore);

    // Hours of the day at hour angle offset `hourAngle` (degrees) from the approximate transit,
    // after one correction step towards `altitude`.
    double correctedHours(double hourAngle, double altitude) const;

    DateComponents date_;
    Coordinates observer_;
    SolarCoordinates solar_;
    DateComponents transit_;
    DateComponents sunrise_;
    DateComponents sunset_;
    SolarCoordinates prevSolar_;
    SolarCoordinates nextSolar_;
    double approxTransit_ = 0.0;
    double julianDate_ = 0.0;
};

} // namespace Heliq
