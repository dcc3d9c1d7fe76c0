#pragma once

#include "platform/calendar/PosixRule.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/timezone.h>

namespace platform::detail {

constexpr std::int64_t negativeInfinity = INT64_MIN / 4;
constexpr std::int64_t positiveInfinity = INT64_MAX / 4;

// One stretch of time with a single offset. Instants are seconds since 1970 (UTC).
struct Period {
    std::int64_t begin = negativeInfinity;
    std::int64_t end = positiveInfinity;
    std::int32_t offset = 0;
    bool daylight = false;
    const std::string* abbreviation = nullptr;
};

// How a local wall time (seconds since 1970 on the local clock) maps onto instants.
struct LocalResolution {
    int count = 0;                // 0: skipped by a clock change, 1: unique, 2: shown twice
    std::int64_t first = 0;       // the earlier instant (count >= 1)
    std::int64_t second = 0;      // the later instant (count == 2)
    std::int64_t nextExisting = 0; // count == 0: the change that skips it, the first instant after the gap
    std::int64_t shifted = 0;     // count == 0: the wall time read with the offset in force before the gap

    std::int64_t firstOrShifted() const { return count == 0 ? shifted : first; }
    std::int64_t firstOrNextExisting() const { return count == 0 ? nextExisting : first; }
};

// A zone's offsets: the periods of the system database, extended by the zone file's rule for
// later years (the database lists transitions only up to 2037). Built once, then only read.
class ZoneData {
public:
    // A period as listed: from `begin` on (the first one from the beginning of time) until the next one.
    struct Entry {
        std::int64_t begin = negativeInfinity;
        std::int32_t offset = 0;
        bool daylight = false;
        std::uint16_t abbreviation = 0; // index into the abbreviations
    };

    ZoneData(std::string identifier, std::vector<Entry> entries, std::vector<std::string> abbreviations,
             std::optional<PosixRule> rule);
    ZoneData(const ZoneData&) = delete;
    ZoneData& operator=(const ZoneData&) = delete;

    const std::string& identifier() const { return identifier_; }

    // The period containing the instant; the instant must lie within ±secondsLimit.
    Period periodAt(std::int64_t instant) const;
    // The instants a local wall time stands for; the wall time must lie within ±secondsLimit.
    LocalResolution resolve(std::int64_t local) const;

    // The zone as ICU sees it, with these offsets, for formatters; built on first use.
    const icu::TimeZone& icuZone() const;

private:
    Period rulePeriod(std::int64_t instant) const;

    std::string identifier_;
    std::vector<std::int64_t> begins_;
    std::vector<std::int32_t> offsets_;
    std::vector<std::uint8_t> daylight_;
    std::vector<std::uint16_t> abbreviationIndex_;
    std::vector<std::string> abbreviations_;
    std::optional<PosixRule> rule_;
    std::int64_t horizon_ = positiveInfinity; // from here on, the rule decides

    mutable std::once_flag icuOnce_;
    mutable std::unique_ptr<icu::TimeZone> icuZone_;
};

// The zone with this identifier in the system database, or nullptr. Zones live for the whole process.
const ZoneData* findZone(std::string_view identifier);
// The fixed zone at offset 0, identifier "GMT".
const ZoneData& gmtZone();
// Every identifier the database knows, sorted.
const std::vector<std::string>& knownZoneIdentifiers();
// The identifier of the machine's current zone, read afresh: `tz` (the TZ variable's value) when given,
// else <root>/etc/localtime (a link into the database, or a copy of one of its files), then
// <root>/etc/timezone. None when nothing names a zone.
std::optional<std::string> currentZoneIdentifier(const std::filesystem::path& root, const std::optional<std::string>& tz);

} // namespace platform::detail
