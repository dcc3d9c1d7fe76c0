#include "platform/calendar/HijriDays.hpp"

#include "platform/calendar/CivilDays.hpp"

#include <array>
#include <cmath>
#include <memory>
#include <unordered_map>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace platform::detail {

namespace {

// ICU calendars are costly to create and not safe to share, so each thread keeps its own pair.
// They run at offset 0 and only label day numbers; the zone's offsets are applied by the caller.
icu::Calendar* calendar(bool ummAlQura)
{
    thread_local std::unique_ptr<icu::Calendar> calendars[2];
    std::unique_ptr<icu::Calendar>& slot = calendars[ummAlQura ? 0 : 1];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale(ummAlQura ? "en@calendar=islamic-umalqura" : "en@calendar=islamic-civil");
        std::unique_ptr<icu::Calendar> created(
            icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), locale, status));
        if (U_FAILURE(status) || !created) return nullptr;
        created->setLenient(true);
        slot = std::move(created);
    }
    return slot.get();
}

constexpr double millisPerDay = 86400000.0;

// First day of a month straight from ICU; month 13 is the first month of the next year.
std::optional<std::int64_t> icuMonthStart(bool ummAlQura, std::int64_t year, int month)
{
    icu::Calendar* cal = calendar(ummAlQura);
    if (!cal) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    cal->clear();
    cal->set(UCAL_EXTENDED_YEAR, static_cast<int32_t>(year));
    cal->set(UCAL_MONTH, month - 1);
    cal->set(UCAL_DATE, 1);
    const UDate millis = cal->getTime(status);
    if (U_FAILURE(status) || !std::isfinite(millis)) return std::nullopt;
    return static_cast<std::int64_t>(std::floor(millis / millisPerDay));
}

// The first days of a year's twelve months and of the next year. Asking ICU for the date of a day
// is slow for Umm al-Qura (it walks the months); asking for the day of a date is quick, so dates are
// found in a small per-thread table of month starts instead.
struct YearTable {
    std::array<std::int64_t, 13> starts{};
};

const YearTable* yearTable(bool ummAlQura, std::int64_t year)
{
    thread_local std::unordered_map<std::int64_t, YearTable> tables[2];
    auto& cache = tables[ummAlQura ? 0 : 1];
    if (auto it = cache.find(year); it != cache.end()) return &it->second;
    YearTable table;
    for (int month = 1; month <= 13; ++month) {
        const auto start = icuMonthStart(ummAlQura, year, month);
        if (!start) return nullptr;
        table.starts[static_cast<std::size_t>(month - 1)] = *start;
    }
    if (cache.size() >= 4096) cache.clear();
    return &cache.emplace(year, table).first->second;
}

// Day number of 1 Muharram 1 in the tabular calendar (16 July 622, Julian).
constexpr std::int64_t civilEpoch = -492148;

} // namespace

std::optional<HijriDate> hijriFromDays(bool ummAlQura, std::int64_t days)
{
    // The tabular year as a first guess; Umm al-Qura years start within days of the tabular ones.
    const std::int64_t guess = floorDiv(30 * (days - civilEpoch) + 10646, 10631);
    for (std::int64_t year : {guess, guess - 1, guess + 1, guess - 2, guess + 2}) {
        const YearTable* table = yearTable(ummAlQura, year);
        if (!table) return std::nullopt;
        if (days < table->starts[0] || days >= table->starts[12]) continue;
        for (int month = 1; month <= 12; ++month) {
            if (days < table->starts[static_cast<std::size_t>(month)]) {
                const std::int64_t first = table->starts[static_cast<std::size_t>(month - 1)];
                return HijriDate{year, month, static_cast<int>(days - first + 1)};
            }
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> daysFromHijri(bool ummAlQura, std::int64_t year, int month)
{
    if (year < -1'000'000 || year > 1'000'000 || month < 1 || month > 12) return std::nullopt;
    const YearTable* table = yearTable(ummAlQura, year);
    if (!table) return std::nullopt;
    return table->starts[static_cast<std::size_t>(month - 1)];
}

} // namespace platform::detail
