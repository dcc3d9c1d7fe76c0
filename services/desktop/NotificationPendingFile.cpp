/*
 * Turns pending notification entries into versioned JSON text and back, and reads and replaces the
 * file on disk. encode() and decode() are static. decode() rejects a bad shape by throwing
 * Malformed from the small field readers and catching it at the top, so one bad field makes the
 * whole file read as none. load() records whether it met an unreadable file in a flag it shares
 * with queued writes. save() encodes on the caller's thread and then either writes at once or
 * hands the text to the BackgroundWriter. write() works under the folder lock and re-reads the
 * file before replacing it.
 */
#include "services/desktop/NotificationPendingFile.hpp"

#include "platform/calendar/TimeZone.hpp"
#include "platform/storage/AtomicFile.hpp"
#include "platform/storage/BackgroundWriter.hpp"
#include "platform/storage/StorageError.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>

namespace platform {

namespace {

using Json = nlohmann::ordered_json;
using PrayerCore::CalendarNotificationTrigger;
using PrayerCore::NotificationRequest;
using PrayerCore::TimeIntervalNotificationTrigger;

// decode() accepts only this exact value. A file of any other version reads as unreadable and is
// kept aside on the next save.
constexpr std::int64_t currentVersion = 1;

// Thrown inside decode() for any shape it does not accept; never leaves this file.
struct Malformed {};

// The date fields in file order, with their members.
constexpr std::pair<const char*, std::optional<std::int64_t> Heliq::DateComponents::*> dateFields[] = {
    {"year", &Heliq::DateComponents::year},     {"month", &Heliq::DateComponents::month},
    {"day", &Heliq::DateComponents::day},       {"hour", &Heliq::DateComponents::hour},
    {"minute", &Heliq::DateComponents::minute}, {"second", &Heliq::DateComponents::second},
};

// One table serves both directions: kindName() maps a kind to its text and decodeTrigger() maps
// text back.
constexpr std::pair<CalendarKind, const char*> calendarKinds[] = {
    {CalendarKind::gregorian, "gregorian"},
    {CalendarKind::islamicUmmAlQura, "islamicUmmAlQura"},
    {CalendarKind::islamicCivil, "islamicCivil"},
};

const char* kindName(CalendarKind kind)
{
    for (const auto& [value, name] : calendarKinds)
        if (value == kind)
            return name;
    // A kind missing from the table is written as "gregorian", so such a trigger is read back as a
    // Gregorian calendar.
    return "gregorian";
}

// Finds a key or throws Malformed. The typed readers below all start here, so a missing key and a
// wrong type are rejected alike.
const Json& field(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        throw Malformed{};
    return *it;
}

std::string text(const Json& object, const char* key)
{
    const Json& value = field(object, key);
    if (!value.is_string())
        throw Malformed{};
    return value.get<std::string>();
}

bool flag(const Json& object, const char* key)
{
    const Json& value = field(object, key);
    if (!value.is_boolean())
        throw Malformed{};
    return value.get<bool>();
}

double finiteNumber(const Json& object, const char* key)
{
    const Json& value = field(object, key);
    if (!value.is_number())
        throw Malformed{};
    const double number = value.get<double>();
    // Integers also pass is_number() and are widened to double. isfinite then refuses NaN and
    // infinity.
    if (!std::isfinite(number))
        throw Malformed{};
    return number;
}

std::int64_t wholeNumber(const Json& value)
{
    // A JSON unsigned above INT64_MAX is refused first, and smaller unsigned values also pass
    // is_number_integer and convert exactly. For example 2^63 is refused and 2^63 - 1 is kept.
    // 5.0, stored as a float, is refused even though it is whole.
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        throw Malformed{};
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    throw Malformed{};
}

Json encodeTrigger(const PrayerCore::NotificationTrigger& trigger)
{
    Json result = Json::object();
    // Anything that is not a calendar trigger is taken as a time-interval trigger.
    if (const auto* calendar = std::get_if<CalendarNotificationTrigger>(&trigger)) {
        Json fields = Json::object();
        fields["kind"] = kindName(calendar->calendar.kind());
        fields["timeZone"] = calendar->calendar.timeZone().identifier();
        // Only the date fields that are set are written, in table order, so an unset minute is
        // absent rather than null.
        for (const auto& [name, member] : dateFields)
            if (const auto& value = calendar->dateComponents.*member)
                fields[name] = *value;
        result["calendar"] = std::move(fields);
        result["repeats"] = calendar->repeats;
    } else {
        const auto& interval = std::get<TimeIntervalNotificationTrigger>(trigger);
        result["timeInterval"] = interval.timeInterval;
        result["repeats"] = interval.repeats;
    }
    return result;
}

PrayerCore::NotificationTrigger decodeTrigger(const Json& object)
{
    if (!object.is_object())
        throw Malformed{};
    // "repeats" is required for both trigger kinds.
    const bool repeats = flag(object, "repeats");
    const bool hasCalendar = object.contains("calendar");
    const bool hasInterval = object.contains("timeInterval");
    // Exactly one of "calendar" and "timeInterval" must be present; both or neither is Malformed.
    if (hasCalendar == hasInterval)
        throw Malformed{};
    if (hasInterval)
        return TimeIntervalNotificationTrigger{finiteNumber(object, "timeInterval"), repeats};

    const Json& fields = field(object, "calendar");
    if (!fields.is_object())
        throw Malformed{};
    const std::string kindText = text(fields, "kind");
    std::optional<CalendarKind> kind;
    for (const auto& [value, name] : calendarKinds)
        if (kindText == name)
            kind = value;
    if (!kind)
        throw Malformed{};
    // The fire date is stored, so the zone only gives the request back as it was added. A zone the
    // system no longer knows reads as GMT rather than losing every pending reminder.
    const std::string zoneName = text(fields, "timeZone");
    // GMT is matched by its identifier before the named lookup, so it is taken directly.
    const TimeZone zone = zoneName == TimeZone::gmt().identifier() ? TimeZone::gmt()
                                                                   : TimeZone::named(zoneName).value_or(TimeZone::gmt());
    CalendarNotificationTrigger trigger;
    trigger.calendar = Calendar(*kind, zone);
    trigger.repeats = repeats;
    // Missing date fields stay unset. Present ones must be whole numbers in int64 range, so
    // "month": 7.5 or "month": "7" rejects the whole file.
    for (const auto& [name, member] : dateFields)
        if (const auto it = fields.find(name); it != fields.end())
            trigger.dateComponents.*member = wholeNumber(*it);
    return trigger;
}

} // namespace

NotificationPendingFile::NotificationPendingFile(std::filesystem::path folder, std::shared_ptr<BackgroundWriter> writer)
    : folder_(std::move(folder)), writer_(std::move(writer))
{
}

std::string NotificationPendingFile::encode(const std::vector<Entry>& entries)
{
    Json requests = Json::array();
    for (const auto& entry : entries) {
        Json item = Json::object();
        item["identifier"] = entry.request.identifier;
        item["title"] = entry.request.content.title;
        item["body"] = entry.request.content.body;
        item["sound"] = entry.request.content.playsDefaultSound;
        // Stored as seconds in a double, which decode() reads back with finiteNumber().
        item["fireDate"] = entry.fireDate.secondsSinceReferenceDate();
        item["trigger"] = encodeTrigger(entry.request.trigger);
        requests.push_back(std::move(item));
    }
    Json root = Json::object();
    root["version"] = currentVersion;
    root["requests"] = std::move(requests);
    // dump(1) indents by one space, and the trailing newline ends the file with a line break.
    return root.dump(1) + "\n";  // throws type_error for a text that is not UTF-8
}

std::optional<std::vector<NotificationPendingFile::Entry>> NotificationPendingFile::decode(std::string_view bytes)
{
    // Parsed without exceptions, so a syntax error yields the discarded value. Exceptions thrown
    // later while reading typed values are still caught below.
    const Json root = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object())
        return std::nullopt;
    try {
        const Json& version = field(root, "version");
        // The version must be a JSON integer equal to currentVersion, so 1.0 written as a float is
        // refused.
        if (!version.is_number_integer() || version.get<std::int64_t>() != currentVersion)
            return std::nullopt;
        const Json& requests = field(root, "requests");
        if (!requests.is_array())
            return std::nullopt;
        std::vector<Entry> entries;
        std::set<std::string> identifiers;
        // An entry that is not an object, or that has any bad field, rejects the whole list, and
        // none of its entries are returned.
        for (const Json& item : requests) {
            if (!item.is_object())
                return std::nullopt;
            Entry entry;
            entry.request.identifier = text(item, "identifier");
            entry.request.content.title = text(item, "title");
            entry.request.content.body = text(item, "body");
            entry.request.content.playsDefaultSound = flag(item, "sound");
            entry.request.trigger = decodeTrigger(field(item, "trigger"));
            entry.fireDate = Heliq::Date::sinceReferenceDate(finiteNumber(item, "fireDate"));
            // A duplicate identifier rejects the file even when both entries are otherwise valid.
            if (!identifiers.insert(entry.request.identifier).second)
                return std::nullopt;
            entries.push_back(std::move(entry));
        }
        return entries;
    } catch (const Malformed&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // a number out of range for its type
    }
}

std::vector<NotificationPendingFile::Entry> NotificationPendingFile::load()
{
    const auto file = AtomicFile::read(path(), maximumFileSize);
    *unreadableUnreplaced_ = false;
    // The flag was cleared just above and is set again only where a case breaks out of this
    // switch. A missing file therefore yields an empty list that is not marked unreadable.
    switch (file.status) {
    case AtomicFile::ReadStatus::missing:
        return {};
    case AtomicFile::ReadStatus::read:
        // Text that reads but does not decode breaks out of the switch and marks the file
        // unreadable.
        if (auto entries = decode(file.bytes))
            return std::move(*entries);
        break;
    case AtomicFile::ReadStatus::tooLarge:
    case AtomicFile::ReadStatus::failed:
        break;
    }
    *unreadableUnreplaced_ = true;
    return {};
}

void NotificationPendingFile::save(const std::vector<Entry>& entries)
{
    std::string bytes;
    try {
        // Encoding runs on the calling thread even with a writer, so a text that is not UTF-8
        // becomes a StorageError here before anything is queued.
        bytes = encode(entries);
    } catch (const nlohmann::json::exception& error) {
        throw StorageError(std::string("Could not write the pending notifications: ") + error.what());
    }
    if (writer_) {
        // Each write holds the whole set, so a later one that replaces a waiting one loses nothing.
        writer_->submit([folder = folder_, bytes = std::move(bytes), unreadable = unreadableUnreplaced_] {
            write(folder, bytes, *unreadable);
        });
        return;
    }
    // Without a writer the write runs here, and any StorageError it throws reaches the caller.
    write(folder_, bytes, *unreadableUnreplaced_);
}

void NotificationPendingFile::write(const std::filesystem::path& folder, const std::string& bytes,
                                    std::atomic<bool>& unreadableUnreplaced)
{
    AtomicFile::createFolders(folder);
    const AtomicFile::FolderLock lock(folder);
    const std::string name(fileName);
    // Leftover temporaries are cleared while the lock is held, which the call requires by taking
    // the lock as an argument.
    AtomicFile::removeStaleTemporaries(lock, name);
    // What is there now decides, not what load() found: the file may have been damaged (or mended) since.
    const auto current = AtomicFile::read(folder / name, maximumFileSize);
    switch (current.status) {
    case AtomicFile::ReadStatus::missing:
        break;
    case AtomicFile::ReadStatus::read:
        // A file that reads but does not decode is copied aside before the replace. A valid file
        // is simply overwritten, since the new entries are the whole set.
        if (!decode(current.bytes))
            AtomicFile::keepCopy(lock, name);
        break;
    case AtomicFile::ReadStatus::tooLarge:
        AtomicFile::keepCopy(lock, name);
        break;
    case AtomicFile::ReadStatus::failed:
        // A pipe, a device, a folder or a file we may not read: its content is unknown and a copy of it
        // may not be possible, so it is left as it is rather than replaced by an ordinary file.
        throw AtomicFile::readFailure(StorageError::Action::readBeforeReplace, folder / name, current);
    }
    AtomicFile::replace(lock, name, bytes);
    // Cleared only after a successful replace. A throw from any step above leaves it set, so
    // holdsUnreadableFile() stays true.
    unreadableUnreplaced = false;
}

} // namespace platform
