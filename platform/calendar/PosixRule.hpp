#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

// The rule a compiled zone file gives for the years after its last listed transition, in the
// POSIX `TZ` form ("CET-1CEST,M3.5.0,M10.5.0/3", "<+05>-5"). Offsets here are seconds east of GMT.
struct PosixRule {
    // When in a year a change happens: a day of the year (Julian 1...365 without 29 February, or
    // 0...365 with it) or the d-th weekday of week w of month m, at a local time (may exceed 24 h).
    struct When {
        enum class Kind { julianNoLeap, zeroBased, monthWeekDay } kind = Kind::monthWeekDay;
        int month = 0, week = 0, dayOrWeekday = 0;
        std::int64_t time = 7200;
    };

    std::string standardName;
    std::string daylightName;
    std::int64_t standardOffset = 0;
    std::int64_t daylightOffset = 0;
    bool hasDaylight = false;
    When start, end;

    // nullopt for text that is not a rule of this form.
    static std::optional<PosixRule> parse(std::string_view text);

    // The instants (seconds since 1970) at which daylight time starts and ends in year `year`; only for a
    // rule with daylight time.
    std::int64_t startInstant(std::int64_t year) const;
    std::int64_t endInstant(std::int64_t year) const;
};

} // namespace platform::detail
