#pragma once

#include "platform/storage/PropertyListValue.hpp"
#include "platform/storage/StorageError.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class BackgroundWriter;
class PendingDefaults;

// A defaults domain: a dictionary of values kept in one XML property-list file.
//
// Every lookup reads the file as it is on disk now, so a value saved by another process is seen at once.
// `lookup` tells a missing file, a missing key and a file that cannot be read or parsed (or whose top
// level is not a dictionary) apart; the typed lookups below it see such a file as empty. Nothing here
// ever writes to a file because of a lookup.
//
// Every change reads the file, applies the change and replaces the file atomically (see AtomicFile);
// changes from several threads or processes take turns, so none is lost. When the existing file cannot
// be parsed, the change keeps its bytes beside it as "<file>.unreadable" (or "-2", "-3", ...) before the
// new file takes its place: the user's unreadable data is never lost, and the program can go on saving.
// When the existing file cannot even be read (no permission, an I/O error), the change is refused with a
// StorageError, because a file whose content is unknown may well be valid.
//
// A file that parses may still hold a value its reader cannot use (bytes cut short, a text where data
// belongs). Only the caller knows what a value should hold, so a change may come with a ValueCheck: when
// the value it replaces or removes fails that check, the file's bytes are kept beside it in the same way
// before the new file takes its place. The check is made by the write itself, so a value damaged after
// the caller last looked is kept too.
//
// Whoever should hear of those copies opens the domain with tellingKeptCopies: each change that kept one
// then names it, whether or not the change itself went on to succeed.
//
// A domain may hand its changes to a BackgroundWriter (writingInBackground): a change then returns at once,
// lookups through this object and its copies see it at once, and the writer puts every change made so far
// into the file in one read-change-replace as above, off the calling thread. A change the writer cannot
// write goes to the writer's failure handler, which learns the keys of the changes that were lost
// (BackgroundWriter::Failure::unwritten), and lookups see the file's value again.
//
// The object only names the file; copies name the same domain (and share its pending changes). All
// operations are safe from any thread.
class UserDefaults {
public:
    // A domain kept in `file`; the file and its folder are created by the first change.
    explicit UserDefaults(std::filesystem::path file);

    // The application's own domain: <config home>/orvessa/<bundle identifier>.plist.
    static std::optional<UserDefaults> standard(std::string_view bundleIdentifier);

    // Any domain by name (an earlier release's, for one), kept beside the standard one. None when the name
    // is not a safe file name (StandardPaths::isSafeName) or no home folder can be found.
    static std::optional<UserDefaults> named(std::string_view domain);

    // The defaults suite of an App Group: "<group>.plist" inside the group's container
    // (AppGroupContainer). None when the group has no container.
    static std::optional<UserDefaults> appGroup(std::string_view group);

    const std::filesystem::path& file() const { return file_; }

    // Whether a stored value reads as what its key is meant to hold. Called on the writer's thread for a
    // change written in the background, so it must not touch state of the caller's.
    using ValueCheck = std::function<bool(const PropertyListValue&)>;

    // This domain with its changes written by `writer`, which must write nothing else. Copies of the
    // result share its changes that are not written yet; open the domain this way once and copy it.
    UserDefaults writingInBackground(std::shared_ptr<BackgroundWriter> writer) const;
    // The writer of the changes; null when every change is written before it returns.
    BackgroundWriter* writer() const { return writer_.get(); }

    // Is told the path of every copy a change keeps beside the file (see above), on the thread that made
    // the change: before the change returns, or, written in the background, through the writer's executor
    // once the write is over.
    using KeptCopyHandler = std::function<void(const std::filesystem::path& copy)>;
    // This domain (sharing its writer and pending changes) with its kept copies told to `handler`.
    UserDefaults tellingKeptCopies(KeptCopyHandler handler) const;

    enum class LookupStatus {
        found,     // the file holds a value under the key
        noSuchKey, // the file reads, and holds nothing under the key
        noFile,    // there is no file
        unreadable // there is a file, but it cannot be read or parsed: what it holds is unknown
    };
    struct Lookup {
        LookupStatus status = LookupStatus::noFile;
        std::optional<PropertyListValue> value; // when found
        std::string problem;                    // when unreadable: what is wrong with the file, as a sentence
        // When unreadable because there is no reading it at all (a folder, no permission), rather than
        // because what it holds does not parse: the error a change would throw, as it leaves it alone.
        std::optional<StorageError> readFailure;
    };

    // What the file holds under `key`, telling the ways of holding nothing apart.
    Lookup lookup(std::string_view key) const;

    // The value under `key`, of whatever kind; none also when the file cannot be read.
    std::optional<PropertyListValue> value(std::string_view key) const;

    // The value under `key` when it has that kind; none when it is missing or of another kind.
    std::optional<PropertyListData> data(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<double> real(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<Heliq::Date> date(std::string_view key) const;
    std::optional<PropertyListArray> array(std::string_view key) const;
    std::optional<PropertyListDictionary> dictionary(std::string_view key) const;

    // Stores `value` under `key`. Throws PropertyListError for a value the file cannot hold and
    // StorageError when the file cannot be written; the stored file is unchanged in both cases. Writing in
    // the background, only the first is thrown here. A value under `key` that `readable` refuses is kept
    // with the whole file beside it first (see above).
    void set(std::string_view key, const PropertyListValue& value, ValueCheck readable = {}) const;

    // Removes the value under `key`; a key that is not there changes nothing and writes nothing, and so
    // does a file that cannot be read (nothing is known to be in it). Throws StorageError when the file
    // cannot be written. A value that `readable` refuses is kept with the whole file beside it first.
    void remove(std::string_view key, ValueCheck readable = {}) const;

    // Largest file a lookup reads; a larger one counts as unreadable.
    static constexpr std::size_t maximumFileSize = 64 * 1024 * 1024;

private:
    // Sets `keptCopy` as soon as a copy is kept, so that a change that fails after it still names it.
    template <typename Change>
    void modify(Change&& change, std::optional<std::filesystem::path>& keptCopy) const;
    // Tells the handler of `keptCopy`, if there are both.
    void tellKept(const std::optional<std::filesystem::path>& keptCopy) const;
    // Changes the file here and now, and tells the copy it kept, also when the change failed after that.
    template <typename Change>
    void modifyNow(Change&& change) const;
    // Records a change for the writer and asks it to write.
    void writeLater(std::string_view key, std::optional<PropertyListValue> value, ValueCheck readable) const;

    std::filesystem::path file_;
    std::shared_ptr<BackgroundWriter> writer_;
    std::shared_ptr<PendingDefaults> pending_;
    std::shared_ptr<const KeptCopyHandler> kept_;
};

} // namespace platform
