#pragma once

#include "Heliq/DateUtilities/Date.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace detail { class ZoneData; }

// A time zone of the operating system's tz database (/usr/share/zoneinfo), or the fixed zone at
// offset 0 from GMT. A small value: copies share the zone's data, which lives for the whole process.
// Offsets beyond the database's last listed transition follow the zone's own rule for later years.
class TimeZone {
public:
    // The zone with this identifier ("Europe/Berlin", "UTC"), or nullopt when the system does not know it.
    // A POSIX rule ("JST-9", "CET-1CEST,M3.5.0,M10.5.0/3") names the zone that follows exactly that rule.
    static std::optional<TimeZone> named(std::string_view identifier);
    // The zone at offset 0 from GMT; its identifier is "GMT". Stands in where a zone is needed but unknown.
    static TimeZone gmt();
    // Where the machine's zone is read: the files below `root` (etc/localtime, etc/timezone and the
    // database's folder) and the value of the TZ variable (none when it is unset).
    struct Sources {
        std::filesystem::path root = "/";
        std::optional<std::string> tz;
        // This machine: "/" and the process's own TZ.
        static Sources ofThisMachine();
    };

    // The machine's current zone, read afresh on every call: `TZ` when set (a database name, a file, or a
    // rule such as "JST-9", which gives a zone of exactly that rule), else /etc/localtime (a link into the
    // database, or a copy of one of its files, found by its content), else /etc/timezone; GMT if none of
    // them names a zone.
    static TimeZone current();
    static TimeZone current(const Sources& sources);
    // Every zone identifier the system database knows, sorted.
    static const std::vector<std::string>& knownIdentifiers();
    // Whether `named(identifier)` would find a zone.
    static bool isKnown(std::string_view identifier);

    // The identifier the zone was found by ("GMT" for the fixed zone).
    const std::string& identifier() const;
    // Seconds east of GMT at the instant; nullopt for an instant that is not finite or lies beyond ±10000 years.
    std::optional<int> secondsFromGMT(Heliq::Date instant) const;
    // Whether daylight-saving time is in force at the instant (false when it cannot be told).
    bool isDaylightSavingTime(Heliq::Date instant) const;
    // The database's abbreviation at the instant ("CEST", "EST", "+05"); empty when it cannot be told.
    std::string abbreviation(Heliq::Date instant) const;

    bool operator==(const TimeZone& other) const { return data_ == other.data_; }

    // The zone's shared data; for the rest of the calendar layer.
    const detail::ZoneData& data() const { return *data_; }

private:
    explicit TimeZone(const detail::ZoneData* data) : data_(data) {}
    const detail::ZoneData* data_;
};

} // namespace platform
