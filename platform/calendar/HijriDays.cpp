#include "platform/calendar/HijriDays.hpp"

#include "platform/calendar/CivilDays.hpp"

#include <cmath>
#include <memory>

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

} // namespace

std::optional<HijriDate> hijriFromDays(bool ummAlQura, std::int64_t days)
{
    icu::Calendar* cal = calendar(ummAlQura);
    if (!cal) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(static_cast<double>(days) * millisPerDay, status);
    const int32_t year = cal->get(UCAL_EXTENDED_YEAR, status);
    const int32_t month = cal->get(UCAL_MONTH, status);
    const int32_t day = cal->get(UCAL_DATE, status);
    if (U_FAILURE(status)) return std::nullopt;
    return HijriDate{year, month + 1, day};
}

std::optional<std::int64_t> daysFromHijri(bool ummAlQura, std::int64_t year, int month)
{
    if (year < -1'000'000 || year > 1'000'000 || month < 1 || month > 12) return std::nullopt;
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

} // namespace platform::detail
