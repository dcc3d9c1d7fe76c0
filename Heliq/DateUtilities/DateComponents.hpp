#pragma once

#include <cstdint>
#include <optional>

namespace Heliq {

// Calendar fields of a day or a wall time, each optional. Which calendar and time zone they belong
// to is up to whoever uses them; values out of range (hour -3, minute 60) are kept as given so that
// a lenient conversion can carry them into neighbouring fields.
struct DateComponents {
    std::optional<std::int64_t> year;
    std::optional<std::int64_t> month;
    std::optional<std::int64_t> day;
    std::optional<std::int64_t> hour;
    std::optional<std::int64_t> minute;
    std::optional<std::int64_t> second;

    bool operator==(const DateComponents&) const = default;
};

} // namespace Heliq
