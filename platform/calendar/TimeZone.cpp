/*
 * Implements TimeZone over shared ZoneData records. Lookups go through findZone, which builds each
 * zone once and keeps it, and a TimeZone holds only a pointer to that record. Each per-instant
 * query first splits the Date into whole seconds since 1970 with split, which rejects non-finite
 * or out-of-range instants. It then asks ZoneData::periodAt for the period holding that second.
 * current reads TZ anew on every call and passes it, with the root folder, to
 * currentZoneIdentifier, falling back to GMT.
 */
#include "platform/calendar/TimeZone.hpp"

#include "platform/calendar/Instant.hpp"
#include "platform/calendar/ZoneData.hpp"

#include <cstdlib>

namespace platform {

std::optional<TimeZone> TimeZone::named(std::string_view identifier)
{
    // findZone never removes a record, so the pointer can be held by TimeZone copies without
    // ownership.
    if (const detail::ZoneData* zone = detail::findZone(identifier)) return TimeZone(zone);
    return std::nullopt;
}

TimeZone TimeZone::gmt() { return TimeZone(&detail::gmtZone()); }

TimeZone::Sources TimeZone::Sources::ofThisMachine()
{
    Sources sources;
    // Only TZ comes from the environment, and root stays "/". A set but empty TZ is kept as an
    // empty string, distinct from unset, and is later read as UTC.
    if (const char* tz = std::getenv("TZ")) sources.tz = std::string(tz);
    return sources;
}

TimeZone TimeZone::current() { return current(Sources::ofThisMachine()); }

TimeZone TimeZone::current(const Sources& sources)
{
    // An identifier that cannot then be found by named also ends in GMT.
    if (auto identifier = detail::currentZoneIdentifier(sources.root, sources.tz))
        if (auto zone = named(*identifier)) return *zone;
    return gmt();
}

const std::vector<std::string>& TimeZone::knownIdentifiers() { return detail::knownZoneIdentifiers(); }

bool TimeZone::isKnown(std::string_view identifier) { return detail::findZone(identifier) != nullptr; }

const std::string& TimeZone::identifier() const { return data_->identifier(); }

std::optional<int> TimeZone::secondsFromGMT(Heliq::Date instant) const
{
    const auto s = detail::split(instant);
    // The fraction is dropped. split rounds down, so an instant 0.5 s before 1970 is looked up as
    // second -1.
    if (!s) return std::nullopt;
    return data_->periodAt(s->seconds).offset;
}

bool TimeZone::isDaylightSavingTime(Heliq::Date instant) const
{
    const auto s = detail::split(instant);
    // An instant that split rejects answers false, the same as standard time.
    return s && data_->periodAt(s->seconds).daylight;
}

std::string TimeZone::abbreviation(Heliq::Date instant) const
{
    const auto s = detail::split(instant);
    if (!s) return {};
    // The pointer refers into the zone's own abbreviation list; null gives an empty string.
    const std::string* name = data_->periodAt(s->seconds).abbreviation;
    return name ? *name : std::string();
}

} // namespace platform
