#include "platform/storage/UserDefaults.hpp"

#include "platform/storage/AppGroupContainer.hpp"
#include "platform/storage/AtomicFile.hpp"
#include "platform/storage/BackgroundWriter.hpp"
#include "platform/storage/LinkTarget.hpp"
#include "platform/storage/PendingDefaults.hpp"
#include "platform/storage/PropertyListError.hpp"
#include "platform/storage/PropertyListXML.hpp"
#include "platform/storage/StandardPaths.hpp"
#include "platform/storage/StorageError.hpp"

#include <utility>

namespace platform {
namespace {

// The dictionary a file's bytes hold, or none when they are not a property list with a dictionary at the
// top (`problem` then says why). An empty file holds an empty dictionary: there is nothing in it to lose.
std::optional<PropertyListDictionary> parseDomain(const std::string& bytes, std::string* problem = nullptr)
{
    if (bytes.empty())
        return PropertyListDictionary{};
    try {
        PropertyListValue root = PropertyListXML::decode(bytes);
        if (const auto* entries = root.asDictionary())
            return *entries;
        if (problem)
            *problem = "it does not hold a dictionary";
    } catch (const PropertyListError& error) {
        if (problem)
            *problem = error.what();
    }
    return std::nullopt;
}

// Why a file that is there could not be read, in words.
std::string readProblem(const AtomicFile::ReadResult& file)
{
    switch (file.status) {
    case AtomicFile::ReadStatus::tooLarge:
        return "it is larger than " + std::to_string(UserDefaults::maximumFileSize / (1024 * 1024)) + " MiB";
    case AtomicFile::ReadStatus::failed:
        return AtomicFile::failureReason(file);
    case AtomicFile::ReadStatus::read:
    case AtomicFile::ReadStatus::missing:
        break;
    }
    return {};
}

// The domain as the file holds it now.
struct Domain {
    UserDefaults::LookupStatus status = UserDefaults::LookupStatus::noFile; // noFile, unreadable or found
    PropertyListDictionary entries;
    std::string problem;
    std::optional<StorageError> readFailure;
};

Domain loadDomain(const std::filesystem::path& path)
{
    Domain domain;
    const auto file = AtomicFile::read(path, UserDefaults::maximumFileSize);
    if (file.status == AtomicFile::ReadStatus::missing)
        return domain;
    std::string problem = readProblem(file);
    if (file.status == AtomicFile::ReadStatus::read) {
        if (auto entries = parseDomain(file.bytes, &problem)) {
            domain.status = UserDefaults::LookupStatus::found;
            domain.entries = std::move(*entries);
            return domain;
        }
    }
    domain.status = UserDefaults::LookupStatus::unreadable;
    domain.problem = "Could not read " + path.string() + ": " + problem + ".";
    if (file.status == AtomicFile::ReadStatus::failed)
        domain.readFailure = AtomicFile::readFailure(StorageError::Action::readBeforeChange, path, file);
    return domain;
}

template <typename T>
std::optional<T> valueOfKind(const std::optional<PropertyListValue>& value, const T* (PropertyListValue::*accessor)() const)
{
    if (!value)
        return std::nullopt;
    if (const T* content = ((*value).*accessor)())
        return *content;
    return std::nullopt;
}

} // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<UserDefaults> UserDefaults::standard(std::string_view bundleIdentifier) { return named(bundleIdentifier); }

std::optional<UserDefaults> UserDefaults::named(std::string_view domain)
{
    if (!StandardPaths::isSafeName(domain))
        return std::nullopt;
    const auto folder = StandardPaths::defaultsFolder();
    if (!folder)
        return std::nullopt;
    return UserDefaults(*folder / (std::string(domain) + ".plist"));
}

std::optional<UserDefaults> UserDefaults::appGroup(std::string_view group)
{
    const auto container = AppGroupContainer::folder(group);
    if (!container)
        return std::nullopt;
    return UserDefaults(*container / (std::string(group) + ".plist"));
}

UserDefaults::Lookup UserDefaults::lookup(std::string_view key) const
{
    Lookup result;
    // A change that is not on disk yet is what the domain holds under its key.
    if (pending_) {
        if (auto change = pending_->lookup(key)) {
            result.status = *change ? LookupStatus::found : LookupStatus::noSuchKey;
            result.value = std::move(*change);
            return result;
        }
    }
    Domain domain = loadDomain(file_);
    result.status = domain.status;
    if (domain.status == LookupStatus::unreadable) {
        result.problem = std::move(domain.problem);
        result.readFailure = std::move(domain.readFailure);
        return result;
    }
    if (domain.status == LookupStatus::noFile)
        return result;
    const auto found = domain.entries.find(key);
    if (found == domain.entries.end()) {
        result.status = LookupStatus::noSuchKey;
        return result;
    }
    result.value = std::move(found->second);
    return result;
}

std::optional<PropertyListValue> UserDefaults::value(std::string_view key) const
{
    return lookup(key).value;
}

std::optional<PropertyListData> UserDefaults::data(std::string_view key) const
{
    return valueOfKind(value(key), &PropertyListValue::asData);
}

std::optional<std::string> UserDefaults::string(std::string_view key) const
{
    return valueOfKind(value(key), &PropertyListValue::asString);
}

std::optional<std::int64_t> UserDefaults::integer(std::string_view key) const
{
    return valueOfKind(value(key), &PropertyListValue::asInteger);
}

std::optional<double> UserDefaults::real(std::string_view key) const
{
    return valueOfKind(value(key), &PropertyListValue::asReal);
}

std::optional<bool> UserDefaults::boolean(std::string_view key) const
{
    return valueOfKind(value(key), &PropertyListValue::asBoolean);
}

std::optional<Heliq::Date> UserDefaults::date(std::string_view key) const
{
    return valueOfKind(value(key), &PropertyListValue::asDate);
}

std::optional<PropertyListArray> UserDefaults::array(std::string_view key) const
{
    return valueOfKind(value(key), &PropertyListValue::asArray);
}

std::optional<PropertyListDictionary> UserDefaults::dictionary(std::string_view key) const
{
    return valueOfKind(value(key), &PropertyListValue::asDictionary);
}

namespace {

// Whether the value under `key` in `entries` is there and fails `readable`.
bool refused(const PropertyListDictionary& entries, std::string_view key, const UserDefaults::ValueCheck& readable)
{
    if (!readable)
        return false;
    const auto found = entries.find(key);
    if (found == entries.end())
        return false;
    try {
        return !readable(found->second);
    } catch (...) {
        return true;
    }
}

} // namespace

// Reads the domain under the folder lock, lets `change` edit it (it returns false when nothing changed,
// and sets its second argument when the file's bytes must be kept before they are replaced) and writes
// the result back.
template <typename Change>
void UserDefaults::modify(Change&& change, std::optional<std::filesystem::path>& keptCopy) const
{
    const auto folder = file_.parent_path();
    const std::string name = file_.filename().string();
    AtomicFile::createFolders(folder);
    const AtomicFile::FolderLock lock(folder);
    AtomicFile::removeStaleTemporaries(lock, name);

    const auto current = AtomicFile::read(file_, maximumFileSize);
    PropertyListDictionary entries;
    bool unreadable = false;
    switch (current.status) {
    case AtomicFile::ReadStatus::missing:
        break;
    case AtomicFile::ReadStatus::tooLarge:
        unreadable = true;
        break;
    case AtomicFile::ReadStatus::failed:
        throw AtomicFile::readFailure(StorageError::Action::readBeforeChange, file_, current);
    case AtomicFile::ReadStatus::read:
        if (auto parsed = parseDomain(current.bytes))
            entries = std::move(*parsed);
        else
            unreadable = true;
        break;
    }

    bool keep = unreadable;
    if (!change(entries, keep))
        return;
    // Encoding first: a value the file cannot hold is refused before anything on disk is touched.
    const std::string bytes = PropertyListXML::encode(PropertyListValue::dictionary(std::move(entries)));
    if (keep) {
        // The copy lies beside the file the links end at, where the file is replaced.
        keptCopy = LinkTarget::resolve(file_).parent_path() / AtomicFile::keepCopy(lock, name);
    }
    AtomicFile::replace(lock, name, bytes);
}

void UserDefaults::tellKept(const std::optional<std::filesystem::path>& keptCopy) const
{
    if (keptCopy && kept_)
        (*kept_)(*keptCopy);
}

template <typename Change>
void UserDefaults::modifyNow(Change&& change) const
{
    std::optional<std::filesystem::path> keptCopy;
    try {
        modify(std::forward<Change>(change), keptCopy);
    } catch (...) {
        tellKept(keptCopy);
        throw;
    }
    tellKept(keptCopy);
}

void UserDefaults::set(std::string_view key, const PropertyListValue& value, ValueCheck readable) const
{
    if (writer_) {
        writeLater(key, value, std::move(readable));
        return;
    }
    modifyNow([&](PropertyListDictionary& entries, bool& keep) {
        keep = keep || refused(entries, key, readable);
        entries.insert_or_assign(std::string(key), value);
        return true;
    });
}

void UserDefaults::remove(std::string_view key, ValueCheck readable) const
{
    // Nothing to remove, nothing to create: a missing folder stays missing.
    if (!value(key))
        return;
    if (writer_) {
        writeLater(key, std::nullopt, std::move(readable));
        return;
    }
    modifyNow([&](PropertyListDictionary& entries, bool& keep) {
        const auto found = entries.find(key);
        if (found == entries.end())
            return false;
        keep = keep || refused(entries, key, readable);
        entries.erase(found);
        return true;
    });
}

UserDefaults UserDefaults::writingInBackground(std::shared_ptr<BackgroundWriter> writer) const
{
    UserDefaults domain(file_);
    domain.writer_ = std::move(writer);
    domain.pending_ = std::make_shared<PendingDefaults>();
    domain.kept_ = kept_;
    return domain;
}

UserDefaults UserDefaults::tellingKeptCopies(KeptCopyHandler handler) const
{
    UserDefaults domain = *this;
    domain.kept_ = handler ? std::make_shared<const KeptCopyHandler>(std::move(handler)) : nullptr;
    return domain;
}

void UserDefaults::writeLater(std::string_view key, std::optional<PropertyListValue> value, ValueCheck readable) const
{
    // A value the file cannot hold is refused here, where the caller can hear of it.
    if (value)
        PropertyListXML::encode(PropertyListValue::dictionary({{std::string(key), *value}}));
    pending_->record(std::string(key), std::move(value), std::move(readable));
    // The write takes whatever is pending when it runs, so a write that replaces a waiting one loses
    // nothing. It holds the file and the changes, never the writer, which it runs on (and so may reach
    // through a plain pointer while it runs).
    writer_->submit([file = UserDefaults(file_), pending = pending_, kept = kept_, writer = writer_.get()] {
        const PendingDefaults::Batch batch = pending->pending();
        if (batch.empty())
            return;
        std::optional<std::filesystem::path> keptCopy;
        // A copy is told on the caller's side, whatever became of the rest of the write.
        const auto tellKept = [&] {
            if (keptCopy && kept)
                writer->report([kept, copy = *keptCopy] { (*kept)(copy); });
        };
        try {
            file.modify([&batch](PropertyListDictionary& entries, bool& keep) {
                bool changed = false;
                for (const auto& [name, change] : batch) {
                    keep = keep || refused(entries, name, change.readable);
                    if (change.value) {
                        entries.insert_or_assign(name, *change.value);
                        changed = true;
                    } else if (const auto found = entries.find(name); found != entries.end()) {
                        entries.erase(found);
                        changed = true;
                    }
                }
                return changed;
            }, keptCopy);
        } catch (...) {
            pending->settle(batch);
            tellKept();
            // Whoever hears of the failure learns which of the keys lost their change.
            BackgroundWriter::Unwritten unwritten{{}, std::current_exception()};
            for (const auto& entry : batch)
                unwritten.names.push_back(entry.first);
            throw unwritten;
        }
        pending->settle(batch);
        tellKept();
    });
}

} // namespace platform
