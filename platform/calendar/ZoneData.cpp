/*
 * Builds and keeps the per-zone period tables that TimeZone and the calendar read. findZone looks
 * a name up in a registry guarded by a shared mutex. On a miss it builds the zone from the tz
 * database, walking its periods and then extending them with the zone file's trailing POSIX rule
 * up to 2200, or, for a name that parses as a rule, from that rule alone. A ZoneData stores its
 * periods as parallel arrays of begin instants, offsets, daylight flags and abbreviation indexes.
 * periodAt binary-searches those arrays and, past the horizon, works the period out from the rule.
 * resolve maps a wall-clock time to the instants that show it, icuZone lazily builds an ICU zone
 * from the same periods, and currentZoneIdentifier finds the machine's zone from TZ, etc/localtime
 * and etc/timezone.
 */
#include "platform/calendar/ZoneData.hpp"

#include "platform/calendar/CivilDays.hpp"

#include <date/tz.h>

#include <algorithm>
#include <array>
#include <cctype>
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
    // At most 1 << 20 bytes are read. A longer file is cut short, so it normally fails the
    // trailing-newline check below.
    std::ifstream in(std::string(zoneinfoFolder) + "/" + identifier, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    bytes.resize(1 << 20);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // The file must start with "TZif", have a version character of '2' or higher at byte 4, and
    // end in a newline.
    if (bytes.size() < 6 || bytes.compare(0, 4, "TZif") != 0 || bytes[4] < '2' || bytes.back() != '\n')
        return std::nullopt;
    // Searching back from the second-to-last byte skips the final newline and finds the one that
    // opens the rule line. The substring is the text between those two newlines. An empty rule
    // line gives empty text, which parse rejects.
    const std::size_t open = bytes.rfind('\n', bytes.size() - 2);
    if (open == std::string::npos) return std::nullopt;
    return PosixRule::parse(std::string_view(bytes).substr(open + 1, bytes.size() - open - 2));
}

std::int64_t toSeconds(date::sys_seconds t) { return t.time_since_epoch().count(); }

std::unique_ptr<ZoneData> buildZone(const std::string& identifier)
{
    const date::time_zone* tz = nullptr;
    try {
        // locate_zone throws for an unknown name; any std::exception makes the zone unknown.
        tz = date::locate_zone(identifier);
    } catch (const std::exception&) {
        return nullptr;
    }

    std::vector<ZoneData::Entry> periods;
    std::vector<std::string> abbreviations;
    // Abbreviations are deduplicated by linear search, and each is referred to by its index.
    auto abbreviationSlot = [&](const std::string& text) {
        auto it = std::find(abbreviations.begin(), abbreviations.end(), text);
        if (it != abbreviations.end()) return static_cast<std::uint16_t>(it - abbreviations.begin());
        abbreviations.push_back(text);
        return static_cast<std::uint16_t>(abbreviations.size() - 1);
    };
    // A period equal to the previous one in offset, daylight flag and abbreviation is merged into
    // it, so the table holds only real changes. The first entry always begins at negativeInfinity,
    // whatever begin says.
    auto append = [&](std::int64_t begin, std::int32_t offset, bool daylight, std::uint16_t abbreviation) {
        if (!periods.empty()) {
            const ZoneData::Entry& last = periods.back();
            if (last.offset == offset && last.daylight == daylight && last.abbreviation == abbreviation) return;
        }
        periods.push_back(ZoneData::Entry{periods.empty() ? negativeInfinity : begin, offset, daylight, abbreviation});
    };

    // Walk the database's periods from well before the supported range to the open-ended last one.
    const std::int64_t openEnded = secondsLimit * 2;
    // The walk starts at -2 * secondsLimit and stops once a period reaches +2 * secondsLimit, so
    // it covers every second split can produce.
    date::sys_seconds t{std::chrono::seconds{-secondsLimit * 2}};
    // The guard caps the walk at 100000 periods, and the info.end <= t test stops it if the
    // database fails to move forward.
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
        // Rule years start at the UTC year in which the last listed period begins, or 1970 for a
        // zone that never changed.
        const std::int64_t firstYear = lastBegin <= negativeInfinity
            ? 1970 : civilFromDays(floorDiv(lastBegin, secondsPerDay)).year;
        const std::uint16_t stdSlot = abbreviationSlot(rule->standardName);
        const std::uint16_t dstSlot = abbreviationSlot(rule->daylightName);
        for (std::int64_t year = firstYear; year < ruleHorizonYear; ++year) {
            std::array<std::pair<std::int64_t, bool>, 2> events{
                std::pair{rule->startInstant(year), true}, std::pair{rule->endInstant(year), false}};
            // Sorting puts each year's two changes in time order; in the southern hemisphere the
            // end comes before the start.
            std::sort(events.begin(), events.end());
            for (auto [instant, daylight] : events) {
                // Changes at or before the last listed period are skipped, so the rule only
                // extends the table. append also merges a change that repeats the current state.
                if (instant <= lastBegin) continue;
                append(instant, static_cast<std::int32_t>(daylight ? rule->daylightOffset : rule->standardOffset),
                       daylight, daylight ? dstSlot : stdSlot);
            }
        }
    }

    // Passing the rule on makes the constructor set the horizon, after which periodAt consults the
    // rule.
    return std::make_unique<ZoneData>(identifier, std::move(periods), std::move(abbreviations), std::move(rule));
}

// A zone that follows one POSIX rule at every instant, as the C library reads such a TZ value.
// Its daylight changes are listed from 1900 on (before that, standard time), then the rule decides.
std::unique_ptr<ZoneData> buildRuleZone(const std::string& identifier, const PosixRule& rule)
{
    // Index 0 is the standard name and index 1 the daylight name, matching the abbreviation
    // indexes pushed below.
    std::vector<std::string> abbreviations{rule.standardName};
    std::vector<ZoneData::Entry> periods{
        ZoneData::Entry{negativeInfinity, static_cast<std::int32_t>(rule.standardOffset), false, 0}};
    if (!rule.hasDaylight)
        return std::make_unique<ZoneData>(identifier, std::move(periods), std::move(abbreviations), std::nullopt);
    abbreviations.push_back(rule.daylightName);
    for (std::int64_t year = 1900; year < ruleHorizonYear; ++year) {
        std::array<std::pair<std::int64_t, bool>, 2> events{
            std::pair{rule.startInstant(year), true}, std::pair{rule.endInstant(year), false}};
        std::sort(events.begin(), events.end());
        for (auto [instant, daylight] : events) {
            const ZoneData::Entry& last = periods.back();
            // A change that repeats the current state or does not come after the last begin is
            // skipped. Periods therefore alternate, and their begins strictly increase.
            if (last.daylight == daylight || instant <= last.begin) continue;
            periods.push_back(ZoneData::Entry{instant,
                                              static_cast<std::int32_t>(daylight ? rule.daylightOffset : rule.standardOffset),
                                              daylight, static_cast<std::uint16_t>(daylight ? 1 : 0)});
        }
    }
    return std::make_unique<ZoneData>(identifier, std::move(periods), std::move(abbreviations), rule);
}

// The C library takes offsets of up to 24:59:59 in a TZ value; the rest of this file relies on that.
bool plausibleOffsets(const PosixRule& rule)
{
    // The bound is exclusive, so 24:59:59 (89999 s) is the largest offset allowed.
    constexpr std::int64_t limit = 25 * 3600;
    return rule.standardOffset > -limit && rule.standardOffset < limit && rule.daylightOffset > -limit
        && rule.daylightOffset < limit;
}

// Zones are only ever added here, never erased, so the pointers findZone returns stay valid. The
// shared mutex lets lookups run concurrently.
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

// An empty list becomes one default entry, and the first begin is forced to negativeInfinity.
// periodAt therefore always finds an entry, and an abbreviation index out of range falls back to
// 0.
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
    // Only a zone with a rule switches to rulePeriod, from the start of ruleHorizonYear on.
    if (rule_) horizon_ = daysFromCivil(ruleHorizonYear, 1, 1) * secondsPerDay;
}

Period ZoneData::periodAt(std::int64_t instant) const
{
    if (instant >= horizon_) return rulePeriod(instant);
    // upper_bound finds the first begin after the instant, and the entry before it holds the
    // instant.
    const auto it = std::upper_bound(begins_.begin(), begins_.end(), instant);
    const std::size_t i = it == begins_.begin() ? 0 : static_cast<std::size_t>(it - begins_.begin()) - 1;
    Period p;
    p.begin = begins_[i];
    // The last listed period ends at the horizon when a rule follows it, otherwise never.
    p.end = i + 1 < begins_.size() ? begins_[i + 1] : (rule_ ? horizon_ : positiveInfinity);
    p.offset = offsets_[i];
    p.daylight = daylight_[i] != 0;
    p.abbreviation = &abbreviations_[abbreviationIndex_[i]];
    return p;
}

Period ZoneData::rulePeriod(std::int64_t instant) const
{
    const PosixRule& rule = *rule_;
    // Changes are taken for the year before, the year of and the year after the instant's UTC
    // year, so the changes on either side of it are always among the six.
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
    // last is the latest change at or before the instant. If there is none, the state is the
    // opposite of the earliest change.
    p.daylight = last == events.size() ? !events[0].second : events[last].second;
    // The begin is clamped to the horizon, so the first rule period does not reach back into the
    // listed table.
    p.begin = std::max(horizon_, last == events.size() ? negativeInfinity : events[last].first);
    // The end is the next change; an instant after all six changes gets positiveInfinity.
    p.end = last + 1 < events.size() ? events[last + 1].first : (last == events.size() ? events[0].first : positiveInfinity);
    p.offset = static_cast<std::int32_t>(p.daylight ? rule.daylightOffset : rule.standardOffset);
    const std::string& name = p.daylight ? rule.daylightName : rule.standardName;
    auto it = std::find(abbreviations_.begin(), abbreviations_.end(), name);
    // A name missing from the list falls back to the first abbreviation.
    p.abbreviation = it != abbreviations_.end() ? &*it : &abbreviations_.front();
    return p;
}

// The walk starts at the period holding local - 30 h and moves forward a period at a time. Each
// period whose own offset maps local to an instant inside it adds one answer, up to two for a
// repeated hour. A gap is found when the instant falls after a period's end but the next period's
// instant comes before its begin. For example, 02:30 on the CET spring change gives 01:30 GMT,
// past CET's end at 01:00. Under CEST it gives 00:30, before CEST's begin, so nextExisting is
// 01:00 and shifted is 01:30 GMT.
LocalResolution ZoneData::resolve(std::int64_t local) const
{
    // Offsets stay within ±26 hours, so every instant that shows this wall time lies within 30 hours of it.
    constexpr std::int64_t window = 30 * 3600;
    LocalResolution r;
    bool gapFound = false;
    Period p = periodAt(local - window);
    // At most 64 periods are looked at, which caps the walk.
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
    // With neither a match nor a gap, the answer uses the offset in force at local read as an
    // instant.
    if (r.count == 0 && !gapFound) r.nextExisting = r.shifted = local - periodAt(local).offset;
    return r;
}

const icu::TimeZone& ZoneData::icuZone() const
{
    // call_once builds the ICU zone once, even with concurrent callers, and later calls return the
    // same object.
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
            // The nearest earlier standard period is preferred; a later one is used only when no
            // earlier one exists.
            for (std::size_t k = i; k-- > 0;)
                if (!daylight_[k]) { standard = offsets_[k]; break; }
            for (std::size_t k = i + 1; !standard && k < n; ++k)
                if (!daylight_[k]) standard = offsets_[k];
            if (standard && *standard != offsets_[i]) {
                raw[i] = *standard;
                saving[i] = offsets_[i] - *standard;
            } else {
                // Without a standard period of a different offset, the saving is taken to be one
                // hour.
                raw[i] = offsets_[i] - 3600;
                saving[i] = 3600;
            }
        }
        // ICU works in milliseconds, hence the factors of 1000. The RuleBasedTimeZone takes
        // ownership of the initial rule and of each rule added to it.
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
        // complete must succeed before the zone can be used. A zone with a failed
        // addTransitionRule is never completed and is dropped.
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
    // The record has a single default period, the name "GMT" and no rule.
    static const ZoneData zone("GMT", {ZoneData::Entry{}}, {"GMT"}, std::nullopt);
    return zone;
}

const std::vector<std::string>& knownZoneIdentifiers()
{
    static const std::vector<std::string> identifiers = [] {
        std::vector<std::string> result;
        try {
            // get_tzdb may throw, which leaves the list empty. The static is filled on first use,
            // once.
            for (const date::time_zone& zone : date::get_tzdb().zones) {
                const std::string& name = zone.name();
                // Files in the folder that are not zones of their own.
                if (name == "localtime" || name == "posixrules" || name == "Factory") continue;
                result.push_back(name);
            }
        } catch (const std::exception&) {
            // No readable database: no zones but GMT.
        }
        // The list is sorted so findZone can use binary_search.
        std::sort(result.begin(), result.end());
        return result;
    }();
    return identifiers;
}

const ZoneData* findZone(std::string_view identifier)
{
    // "GMT" is answered without touching the registry or the database.
    if (identifier == "GMT") return &gmtZone();
    Registry& reg = registry();
    {
        // The shared lock is released before building, so reading zone files never blocks lookups.
        // Two threads may build the same zone at once; try_emplace keeps the first one stored, the
        // other is destroyed, and both return the stored record.
        std::shared_lock lock(reg.mutex);
        if (auto it = reg.zones.find(identifier); it != reg.zones.end()) return it->second.get();
    }
    const auto& known = knownZoneIdentifiers();
    const std::string name(identifier);
    std::unique_ptr<ZoneData> built;
    // Database names take precedence, and only other names are tried as rules.
    if (std::binary_search(known.begin(), known.end(), identifier)) {
        built = buildZone(name);
    } else if (const auto rule = PosixRule::parse(identifier); rule && plausibleOffsets(*rule)) {
        // A zone written as its rule ("JST-9", "<+0530>-5:30"), as the TZ variable may give it.
        built = buildRuleZone(name, *rule);
    }
    // Failed lookups are not recorded, so each later call tries again.
    if (!built) return nullptr;
    std::unique_lock lock(reg.mutex);
    auto [it, inserted] = reg.zones.try_emplace(name, std::move(built));
    return it->second.get();
}

namespace {

// The text after the last "zoneinfo/" is the name, so "/usr/share/zoneinfo/Europe/Berlin" gives
// "Europe/Berlin".
std::optional<std::string> nameAfterZoneinfo(const std::string& path)
{
    const std::string marker = "zoneinfo/";
    const std::size_t at = path.rfind(marker);
    if (at == std::string::npos) return std::nullopt;
    return path.substr(at + marker.size());
}

// findZone may build and register the zone while answering, and it also accepts rule text such as
// "JST-9".
bool isKnownName(const std::optional<std::string>& name) { return name && findZone(*name) != nullptr; }

// Zone files are a few kilobytes; anything much larger is not one.
constexpr std::uintmax_t largestZoneFile = 1 << 20;

std::optional<std::string> readSmallFile(const std::filesystem::path& path)
{
    std::error_code ec;
    // The size is checked before reading, and the read must deliver exactly that many bytes;
    // otherwise the answer is nullopt.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > largestZoneFile) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return std::nullopt;
    return bytes;
}

// The database zone whose file holds exactly these bytes. A copy of a zone file says which zone it is
// only through its content; links and the folders of alternative formats are passed over, and of
// several equal files the first in name order is taken (the database keeps one file per zone).
std::optional<std::string> zoneWithContent(const std::filesystem::path& zoneinfo, const std::string& bytes,
                                           const std::optional<std::string>& hint)
{
    // Bytes that do not start with "TZif" match no zone.
    if (bytes.size() < 4 || bytes.compare(0, 4, "TZif") != 0) return std::nullopt;
    auto sameBytes = [&](const std::filesystem::path& path) {
        std::error_code ec;
        // The sizes are compared before any file is read.
        if (std::filesystem::file_size(path, ec) != bytes.size() || ec) return false;
        const auto content = readSmallFile(path);
        return content && *content == bytes;
    };
    // The name the system recorded beside the copy settles which of several equal files is meant.
    if (hint && isKnownName(hint) && sameBytes(zoneinfo / *hint)) return hint;

    std::vector<std::string> matches;
    std::error_code ec;
    // An error while iterating ends the walk, keeping the matches found so far.
    std::filesystem::recursive_directory_iterator it(zoneinfo, std::filesystem::directory_options::none, ec);
    for (const std::filesystem::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::directory_entry& entry = *it;
        const std::string name = entry.path().lexically_relative(zoneinfo).generic_string();
        std::error_code kindError;
        // Links are skipped, so a link to a zone is not reported under its own name.
        if (entry.is_symlink(kindError)) {
            continue;
        }
        if (entry.is_directory(kindError)) {
            // Names are relative to zoneinfo, so only the top-level posix and right folders are
            // left unexplored.
            if (name == "posix" || name == "right") it.disable_recursion_pending();
            continue;
        }
        if (entry.is_regular_file(kindError) && sameBytes(entry.path()) && isKnownName(name)) {
            matches.push_back(name);
        }
    }
    if (matches.empty()) return std::nullopt;
    // min_element picks the first match in name order.
    return *std::min_element(matches.begin(), matches.end());
}

std::optional<std::string> fromTZ(std::string value)
{
    // A leading ':' is dropped, and what is left, if empty, means UTC.
    if (!value.empty() && value.front() == ':') value.erase(0, 1);
    if (value.empty()) return std::string("UTC"); // an empty TZ means UTC
    // An absolute path is tried three ways in turn: the name after "zoneinfo/" as written, the
    // same after resolving links, and finally the file's content compared with the system zoneinfo
    // folder, not the one under root.
    if (value.front() == '/') {
        std::optional<std::string> name = nameAfterZoneinfo(value);
        if (isKnownName(name)) return name;
        std::error_code ec;
        const auto resolved = std::filesystem::weakly_canonical(value, ec);
        if (!ec) name = nameAfterZoneinfo(resolved.string());
        if (isKnownName(name)) return name;
        if (const auto bytes = readSmallFile(value))
            return zoneWithContent(zoneinfoFolder, *bytes, std::nullopt);
        return std::nullopt;
    }
    // A database name, or a rule such as "JST-9" or "<+0530>-5:30" (findZone builds that zone).
    if (isKnownName(value)) return value;
    return std::nullopt; // a TZ that names nothing: the caller falls back to GMT
}

// Looking through the database for a copied /etc/localtime reads hundreds of files; the answer is kept
// until the copy changes.
struct ContentAnswer {
    // Path, size, modification time and hint are the key; zone is the answer, which may be
    // nullopt.
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    std::optional<std::string> hint;
    std::optional<std::string> zone;
};

// The mutex is held through the directory scan, so concurrent callers wait instead of scanning
// twice.
std::mutex contentAnswerMutex;
std::optional<ContentAnswer> contentAnswer;

} // namespace

std::optional<std::string> currentZoneIdentifier(const std::filesystem::path& root, const std::optional<std::string>& tz)
{
    // A set TZ, even an empty one, decides alone; the files are not consulted even when it names
    // nothing.
    if (tz) return fromTZ(*tz);

    const std::filesystem::path localtime = root / "etc/localtime";
    // relative_path drops the leading "/", so root "/r" gives "/r/usr/share/zoneinfo".
    const std::filesystem::path zoneinfo = root / std::filesystem::path(zoneinfoFolder).relative_path();

    std::optional<std::string> recorded;
    {
        // Only the first line is read, with trailing whitespace trimmed. It is kept only when it
        // names a known zone, and it serves both as the hint and as the last answer.
        std::ifstream file(root / "etc/timezone");
        std::string line;
        if (file && std::getline(file, line)) {
            while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
            if (isKnownName(line)) recorded = line;
        }
    }

    std::error_code ec;
    const auto status = std::filesystem::symlink_status(localtime, ec);
    // A link target may be relative, such as "../usr/share/zoneinfo/Europe/Berlin". The name after
    // "zoneinfo/" is tried on the target as written first, then on the fully resolved path.
    if (!ec && std::filesystem::is_symlink(status)) {
        const auto target = std::filesystem::read_symlink(localtime, ec);
        if (!ec)
            if (auto name = nameAfterZoneinfo(target.string()); isKnownName(name)) return name;
        auto resolved = std::filesystem::weakly_canonical(localtime, ec);
        if (!ec)
            if (auto name = nameAfterZoneinfo(resolved.string()); isKnownName(name)) return name;
    } else if (!ec && std::filesystem::is_regular_file(status)) {
        // The size and modification time are part of the cache key.
        const std::uintmax_t size = std::filesystem::file_size(localtime, ec);
        const auto modified = ec ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(localtime, ec);
        if (!ec) {
            std::lock_guard lock(contentAnswerMutex);
            if (contentAnswer && contentAnswer->path == localtime.string() && contentAnswer->size == size
                && contentAnswer->modified == modified && contentAnswer->hint == recorded) {
                // A cached nullopt falls through to recorded without a new scan.
                if (contentAnswer->zone) return contentAnswer->zone;
            } else if (const auto bytes = readSmallFile(localtime)) {
                const auto zone = zoneWithContent(zoneinfo, *bytes, recorded);
                // The answer is stored even when no zone matched.
                contentAnswer = ContentAnswer{localtime.string(), size, modified, recorded, zone};
                if (zone) return zone;
            }
        }
    }
    // nullopt here makes TimeZone::current fall back to GMT.
    return recorded;
}

} // namespace platform::detail
