#include "platform/calendar/ZoneData.hpp"

#include "platform/calendar/CivilDays.hpp"

#include <date/tz.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <shared_mutex>
#include <system_error>
#include <filesystem>

#include <unicode/basictz.h>
#include <unicode/rbtz.h>
#include <unicode/simpletz.h>
#include <unicode/tzrule.h>

namespace platform::detail {

namespace {

// libdate-tz is built to read this folder (USE_OS_TZDB); the zone files' trailing rules come from here too.
constexpr std::string_view zoneinfoFolder = "/usr/share/zoneinfo";

// Transitions are listed up to here; later ones follow the rule (and ICU keeps the last offset).
constexpr std::int64_t ruleHorizonYear = 2200;

// The rule text a version 2+ zone file ends with: "\n<rule>\n".
std::optional<PosixRule> readTrailingRule(const std::string& identifier)
{
    std::ifstream in(std::string(zoneinfoFolder) + "/" + identifier, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    bytes.resize(1 << 20);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() < 6 || bytes.compare(0, 4, "TZif") != 0 || bytes[4] < '2' || bytes.back() != '\n')
        return std::nullopt;
    const std::size_t open = bytes.rfind('\n', bytes.size() - 2);
    if (open == std::string::npos) return std::nullopt;
    return PosixRule::parse(std::string_view(bytes).substr(open + 1, bytes.size() - open - 2));
}

std::int64_t toSeconds(date::sys_seconds t) { return t.time_since_epoch().count(); }

std::unique_ptr<ZoneData> buildZone(const std::string& identifier)
{
    const date::time_zone* tz = nullptr;
    try {
        tz = date::locate_zone(identifier);
    } catch (const std::exception&) {
        return nullptr;
    }

    std::vector<ZoneData::Entry> periods;
    std::vector<std::string> abbreviations;
    auto abbreviationSlot = [&](const std::string& text) {
        auto it = std::find(abbreviations.begin(), abbreviations.end(), text);
        if (it != abbreviations.end()) return static_cast<std::uint16_t>(it - abbreviations.begin());
        abbreviations.push_back(text);
        return static_cast<std::uint16_t>(abbreviations.size() - 1);
    };
    auto append = [&](std::int64_t begin, std::int32_t offset, bool daylight, std::uint16_t abbreviation) {
        if (!periods.empty()) {
            const ZoneData::Entry& last = periods.back();
            if (last.offset == offset && last.daylight == daylight && last.abbreviation == abbreviation) return;
        }
        periods.push_back(ZoneData::Entry{periods.empty() ? negativeInfinity : begin, offset, daylight, abbreviation});
    };

    // Walk the database's periods from well before the supported range to the open-ended last one.
    const std::int64_t openEnded = secondsLimit * 2;
    date::sys_seconds t{std::chrono::seconds{-secondsLimit * 2}};
    for (int guard = 0; guard < 100000; ++guard) {
        const date::sys_info info = tz->get_info(t);
        append(toSeconds(info.begin), static_cast<std::int32_t>(info.offset.count()), info.save.count() != 0,
               abbreviationSlot(info.abbrev));
        if (toSeconds(info.end) >= openEnded || info.end <= t) break;
        t = info.end;
    }

    std::optional<PosixRule> rule = readTrailingRule(identifier);
    if (rule && !rule->hasDaylight) rule.reset(); // a fixed offset: the last period already says it
    if (rule) {
        const std::int64_t lastBegin = periods.back().begin;
        const std::int64_t firstYear = lastBegin <= negativeInfinity
            ? 1970 : civilFromDays(floorDiv(lastBegin, secondsPerDay)).year;
        const std::uint16_t stdSlot = abbreviationSlot(rule->standardName);
        const std::uint16_t dstSlot = abbreviationSlot(rule->daylightName);
        for (std::int64_t year = firstYear; year < ruleHorizonYear; ++year) {
            std::array<std::pair<std::int64_t, bool>, 2> events{
                std::pair{rule->startInstant(year), true}, std::pair{rule->endInstant(year), false}};
            std::sort(events.begin(), events.end());
            for (auto [instant, daylight] : events) {
                if (instant <= lastBegin) continue;
                append(instant, static_cast<std::int32_t>(daylight ? rule->daylightOffset : rule->standardOffset),
                       daylight, daylight ? dstSlot : stdSlot);
            }
        }
    }

    return std::make_unique<ZoneData>(identifier, std::move(periods), std::move(abbreviations), std::move(rule));
}

struct Registry {
    std::shared_mutex mutex;
    std::map<std::string, std::unique_ptr<ZoneData>, std::less<>> zones;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

ZoneData::ZoneData(std::string identifier, std::vector<Entry> entries, std::vector<std::string> abbreviations,
                   std::optional<PosixRule> rule)
    : identifier_(std::move(identifier)), abbreviations_(std::move(abbreviations)), rule_(std::move(rule))
{
    if (entries.empty()) entries.push_back(Entry{});
    entries.front().begin = negativeInfinity;
    if (abbreviations_.empty()) abbreviations_.push_back(identifier_);
    for (const Entry& e : entries) {
        begins_.push_back(e.begin);
        offsets_.push_back(e.offset);
        daylight_.push_back(e.daylight ? 1 : 0);
        abbreviationIndex_.push_back(e.abbreviation < abbreviations_.size() ? e.abbreviation : 0);
    }
    if (rule_) horizon_ = daysFromCivil(ruleHorizonYear, 1, 1) * secondsPerDay;
}

Period ZoneData::periodAt(std::int64_t instant) const
{
    if (instant >= horizon_) return rulePeriod(instant);
    const auto it = std::upper_bound(begins_.begin(), begins_.end(), instant);
    const std::size_t i = it == begins_.begin() ? 0 : static_cast<std::size_t>(it - begins_.begin()) - 1;
    Period p;
    p.begin = begins_[i];
    p.end = i + 1 < begins_.size() ? begins_[i + 1] : (rule_ ? horizon_ : positiveInfinity);
    p.offset = offsets_[i];
    p.daylight = daylight_[i] != 0;
    p.abbreviation = &abbreviations_[abbreviationIndex_[i]];
    return p;
}

Period ZoneData::rulePeriod(std::int64_t instant) const
{
    const PosixRule& rule = *rule_;
    const std::int64_t year = civilFromDays(floorDiv(instant, secondsPerDay)).year;
    std::array<std::pair<std::int64_t, bool>, 6> events{};
    for (int k = 0; k < 3; ++k) {
        events[2 * k] = {rule.startInstant(year - 1 + k), true};
        events[2 * k + 1] = {rule.endInstant(year - 1 + k), false};
    }
    std::sort(events.begin(), events.end());
    Period p;
    std::size_t last = events.size();
    for (std::size_t k = 0; k < events.size(); ++k)
        if (events[k].first <= instant) last = k;
    p.daylight = last == events.size() ? !events[0].second : events[last].second;
    p.begin = std::max(horizon_, last == events.size() ? negativeInfinity : events[last].first);
    p.end = last + 1 < events.size() ? events[last + 1].first : (last == events.size() ? events[0].first : positiveInfinity);
    p.offset = static_cast<std::int32_t>(p.daylight ? rule.daylightOffset : rule.standardOffset);
    const std::string& name = p.daylight ? rule.daylightName : rule.standardName;
    auto it = std::find(abbreviations_.begin(), abbreviations_.end(), name);
    p.abbreviation = it != abbreviations_.end() ? &*it : &abbreviations_.front();
    return p;
}

LocalResolution ZoneData::resolve(std::int64_t local) const
{
    // Offsets stay within ±26 hours, so every instant that shows this wall time lies within 30 hours of it.
    constexpr std::int64_t window = 30 * 3600;
    LocalResolution r;
    bool gapFound = false;
    Period p = periodAt(local - window);
    for (int guard = 0; guard < 64; ++guard) {
        const std::int64_t t = local - p.offset;
        if (t >= p.begin && t < p.end) {
            if (r.count == 0) r.first = t;
            else if (r.count == 1) r.second = t;
            r.count = std::min(r.count + 1, 2);
        }
        if (p.end > local + window || p.end >= positiveInfinity) break;
        const Period q = periodAt(p.end);
        if (!gapFound && t >= p.end && local - q.offset < q.begin) {
            gapFound = true;
            r.nextExisting = p.end;
            r.shifted = t;
        }
        p = q;
    }
    if (r.count == 0 && !gapFound) r.nextExisting = r.shifted = local - periodAt(local).offset;
    return r;
}

const icu::TimeZone& ZoneData::icuZone() const
{
    std::call_once(icuOnce_, [this] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString id = icu::UnicodeString::fromUTF8(identifier_);
        // ICU wants each offset split into a standard part and a daylight-saving part; the database
        // only flags daylight periods, so the standard part is that of the nearest standard period.
        const std::size_t n = begins_.size();
        std::vector<std::int32_t> raw(n), saving(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            raw[i] = offsets_[i];
            if (!daylight_[i]) continue;
            std::optional<std::int32_t> standard;
            for (std::size_t k = i; k-- > 0;)
                if (!daylight_[k]) { standard = offsets_[k]; break; }
            for (std::size_t k = i + 1; !standard && k < n; ++k)
                if (!daylight_[k]) standard = offsets_[k];
            if (standard && *standard != offsets_[i]) {
                raw[i] = *standard;
                saving[i] = offsets_[i] - *standard;
            } else {
                raw[i] = offsets_[i] - 3600;
                saving[i] = 3600;
            }
        }
        auto* initial = new icu::InitialTimeZoneRule(id, raw[0] * 1000, saving[0] * 1000);
        auto zone = std::make_unique<icu::RuleBasedTimeZone>(id, initial);
        // One rule per distinct (standard offset, saving, name), holding every start time it has.
        std::map<std::tuple<std::int32_t, std::int32_t, std::uint16_t>, std::vector<UDate>> groups;
        for (std::size_t i = 1; i < n; ++i)
            groups[{raw[i], saving[i], abbreviationIndex_[i]}].push_back(static_cast<UDate>(begins_[i]) * 1000.0);
        bool ok = true;
        for (const auto& [key, starts] : groups) {
            const auto& [rawOffset, dst, nameIndex] = key;
            auto* rule = new icu::TimeArrayTimeZoneRule(
                icu::UnicodeString::fromUTF8(abbreviations_[nameIndex]), rawOffset * 1000, dst * 1000,
                starts.data(), static_cast<int32_t>(starts.size()), icu::DateTimeRule::UTC_TIME);
            zone->addTransitionRule(rule, status);
            if (U_FAILURE(status)) { ok = false; break; }
        }
        if (ok) zone->complete(status);
        if (ok && U_SUCCESS(status)) {
            icuZone_ = std::move(zone);
        } else {
            // Never expected; a fixed offset keeps formatting working rather than failing outright.
            icuZone_ = std::make_unique<icu::SimpleTimeZone>(offsets_.back() * 1000, id);
        }
    });
    return *icuZone_;
}

const ZoneData& gmtZone()
{
    static const ZoneData zone("GMT", {ZoneData::Entry{}}, {"GMT"}, std::nullopt);
    return zone;
}

const std::vector<std::string>& knownZoneIdentifiers()
{
    static const std::vector<std::string> identifiers = [] {
        std::vector<std::string> result;
        try {
            for (const date::time_zone& zone : date::get_tzdb().zones) {
                const std::string& name = zone.name();
                // Files in the folder that are not zones of their own.
                if (name == "localtime" || name == "posixrules" || name == "Factory") continue;
                result.push_back(name);
            }
        } catch (const std::exception&) {
            // No readable database: no zones but GMT.
        }
        std::sort(result.begin(), result.end());
        return result;
    }();
    return identifiers;
}

const ZoneData* findZone(std::string_view identifier)
{
    if (identifier == "GMT") return &gmtZone();
    Registry& reg = registry();
    {
        std::shared_lock lock(reg.mutex);
        if (auto it = reg.zones.find(identifier); it != reg.zones.end()) return it->second.get();
    }
    const auto& known = knownZoneIdentifiers();
    if (!std::binary_search(known.begin(), known.end(), identifier)) return nullptr;
    const std::string name(identifier);
    std::unique_ptr<ZoneData> built = buildZone(name);
    if (!built) return nullptr;
    std::unique_lock lock(reg.mutex);
    auto [it, inserted] = reg.zones.try_emplace(name, std::move(built));
    return it->second.get();
}

std::optional<std::string> currentZoneIdentifier()
{
    auto fromPath = [](std::string path) -> std::optional<std::string> {
        const std::string marker = "zoneinfo/";
        const std::size_t at = path.rfind(marker);
        if (at == std::string::npos) return std::nullopt;
        return path.substr(at + marker.size());
    };
    auto known = [](const std::optional<std::string>& name) {
        return name && findZone(*name) != nullptr;
    };

    if (const char* tz = std::getenv("TZ")) {
        std::string value = tz;
        if (!value.empty() && value.front() == ':') value.erase(0, 1);
        if (value.empty()) return std::string("UTC"); // an empty TZ means UTC
        std::optional<std::string> name = value;
        if (value.front() == '/') {
            std::error_code ec;
            auto resolved = std::filesystem::weakly_canonical(value, ec);
            name = fromPath(value);
            if (!known(name) && !ec) name = fromPath(resolved.string());
        }
        if (known(name)) return name;
        return std::nullopt; // a TZ the database does not know: the caller falls back to GMT
    }

    std::error_code ec;
    const auto target = std::filesystem::read_symlink("/etc/localtime", ec);
    if (!ec) {
        if (auto name = fromPath(target.string()); known(name)) return name;
        auto resolved = std::filesystem::weakly_canonical("/etc/localtime", ec);
        if (!ec)
            if (auto name = fromPath(resolved.string()); known(name)) return name;
    }
    std::ifstream file("/etc/timezone");
    std::string line;
    if (file && std::getline(file, line)) {
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
        if (known(line)) return line;
    }
    return std::nullopt;
}

} // namespace platform::detail
