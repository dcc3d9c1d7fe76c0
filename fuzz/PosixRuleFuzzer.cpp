// The rule a zone file ends with, in the POSIX TZ form: any bytes either read as a rule or are refused.
// A rule that reads gives, for every year an instant may fall in, changes that lie in or right beside
// that year, without overflowing.

#include "platform/calendar/CivilDays.hpp"
#include "platform/calendar/PosixRule.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using platform::detail::PosixRule;
namespace detail = platform::detail;

namespace {

// A change lies in its year, moved at most by its time of day (up to 167 hours either way) and the
// zone's offset (as much again).
void expectWithinYear(std::int64_t instant, std::int64_t year)
{
    constexpr std::int64_t slack = 2 * 168 * 3600;
    const std::int64_t start = detail::daysFromCivil(year, 1, 1) * detail::secondsPerDay;
    const std::int64_t end = detail::daysFromCivil(year + 1, 1, 1) * detail::secondsPerDay;
    if (instant < start - slack || instant >= end + slack) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto rule = PosixRule::parse(bytes);
    if (!rule) {
        return 0;
    }
    if (rule->standardName.size() < 3 || (rule->hasDaylight && rule->daylightName.size() < 3)) {
        std::abort();
    }
    // A fixed offset has no changes to ask about.
    if (!rule->hasDaylight) {
        return 0;
    }
    // The years of the first and last instants a zone is asked about, the years around them, and some
    // ordinary ones.
    const std::int64_t firstYear = detail::civilFromDays(-detail::secondsLimit / detail::secondsPerDay).year - 1;
    const std::int64_t lastYear = detail::civilFromDays(detail::secondsLimit / detail::secondsPerDay).year + 1;
    for (const std::int64_t year : {firstYear, firstYear + 1, std::int64_t(1969), std::int64_t(1970),
                                    std::int64_t(2000), std::int64_t(2024), std::int64_t(2100), std::int64_t(2199),
                                    lastYear - 1, lastYear}) {
        expectWithinYear(rule->startInstant(year), year);
        expectWithinYear(rule->endInstant(year), year);
    }
    return 0;
}
