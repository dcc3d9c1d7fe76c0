#pragma once

#include <cstdint>

namespace Heliq {

// Whole-minute offsets for each of the six times; all zero means no adjustment.
struct PrayerAdjustments {
    std::int64_t fajr = 0;
    std::int64_t sunrise = 0;
    std::int64_t dhuhr = 0;
    std::int64_t asr = 0;
    std::int64_t maghrib = 0;
    std::int64_t isha = 0;

    bool operator==(const PrayerAdjustments&) const = default;
};

} // namespace Heliq
