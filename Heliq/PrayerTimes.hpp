#pragma once

#include "Heliq/CalculationParameters.hpp"
#include "Heliq/Coordinates.hpp"
#include "Heliq/DateUtilities/Date.hpp"
#include "Heliq/DateUtilities/DateComponents.hpp"
#include "Heliq/Prayer.hpp"

#include <optional>

namespace Heliq {

// The six times of one day at one place under one parameter record, each adjusted and rounded to
// the minute. A value exists only when all six could be computed.
class PrayerTimes {
public:
    // `date` carries year, month and day of the wanted day, read as a UTC civil day. Absent when
    // the day cannot be resolved (no year, out of the calendar's range), the coordinates are not
    // finite or the latitude lies outside -90...90, the sun does not rise or set on that day or the
    // next, or the sun never reaches the Asr altitude. A twilight angle the sun does not reach is
    // not a failure: the night-portion bound takes its place.
    static std::optional<PrayerTimes> create(
        const Coordinates& coordinates, const DateComponents& date, const CalculationParameters& calculationParameters);

    // The latest prayer whose time is at or before `time`; absent before Fajr.
    std::optional<Prayer> currentPrayer(Date time) const;
    // The first prayer whose time is after `time`; absent from Isha on.
    std::optional<Prayer> nextPrayer(Date time) const;
    Date time(Prayer prayer) const;

    Date fajr() const { return fajr_; }
    Date sunrise() const { return sunrise_; }
    Date dhuhr() const { return dhuhr_; }
    Date asr() const { return asr_; }
    Date maghrib() const { return maghrib_; }
    Date isha() const { return isha_; }
    const Coordinates& coordinates() const { return coordinates_; }
    const DateComponents& date() const { return date_; }
    const CalculationParameters& calculationParameters() const { return calculationParameters_; }

private:
    PrayerTimes() = default;

    Date fajr_;
    Date sunrise_;
    Date dhuhr_;
    Date asr_;
    Date maghrib_;
    Date isha_;
    Coordinates coordinates_;
    DateComponents date_;
    CalculationParameters calculationParameters_;
};

} // namespace Heliq
