#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Reminders/NotificationRequest.hpp"

#include <cstddef>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class BackgroundWriter;

// The notification center's pending requests on disk, so that a restart loses no reminder.
//
// The file is JSON, "pending-notifications.json" in the application's data folder:
//
//   {"version": 1,
//    "requests": [{"identifier": "orvessa.x", "title": "...", "body": "...", "sound": true,
//                  "fireDate": 774000000.0,
//                  "trigger": {"calendar": {"kind": "gregorian", "timeZone": "GMT",
//                                           "year": 2025, "month": 7, "day": 1,
//                                           "hour": 5, "minute": 0, "second": 30},
//                              "repeats": false}}]}
//
// A time-interval trigger is {"timeInterval": 3.0, "repeats": false}; absent date fields are left out.
// "fireDate" is the instant the request is due, in seconds since 2001-01-01 00:00:00 UTC, fixed when the
// request was added (an interval counts from then), so that the due instant survives a restart.
//
// Reading is strict: a missing field, a field of the wrong type, a date field that is not a whole number,
// an unknown calendar kind, a fire date that is not finite, two requests with the same identifier or
// another version make the whole file unreadable (keys it does not know are ignored). Such a file is never overwritten
// unseen: each save looks at the file as it is then, and keeps one that does not read (or is too large)
// beside the new one as "<file>.unreadable" (then "-2", ...), whether load() met it or it was damaged
// later. Something at the path that cannot be read at all (a pipe, a folder, a file we may not read) is
// neither copied nor replaced: the save fails and it stays as it is.
//
// Saves may be handed to a BackgroundWriter: save() then returns at once, and the writer replaces the file
// with the latest entries off the calling thread, reporting a failure to its own handler.
//
// Threading: one thread at a time (the writer's thread aside).
class NotificationPendingFile {
public:
    static constexpr std::string_view fileName = "pending-notifications.json";
    // A larger file counts as unreadable; sixty requests take a few kilobytes.
    static constexpr std::size_t maximumFileSize = 4 * 1024 * 1024;

    // One pending request and the instant it is due.
    struct Entry {
        PrayerCore::NotificationRequest request;
        Heliq::Date fireDate;

        bool operator==(const Entry&) const = default;
    };

    // The file `fileName` inside `folder`; nothing is read or created yet. With a `writer` (which must
    // write nothing else), saves are written by it.
    explicit NotificationPendingFile(std::filesystem::path folder, std::shared_ptr<BackgroundWriter> writer = nullptr);

    std::filesystem::path path() const { return folder_ / fileName; }

    // The entries in the file: none when there is no file, and none (with holdsUnreadableFile() true)
    // when it cannot be read.
    std::vector<Entry> load();

    // Whether the last load() met a file it could not read that no save has replaced yet.
    bool holdsUnreadableFile() const { return *unreadableUnreplaced_; }

    // The writer of the saves; null when every save is written before it returns.
    BackgroundWriter* writer() const { return writer_.get(); }

    // Replaces the file's content with `entries` atomically, creating the folder when needed; a file that
    // does not read is kept aside first, and one that cannot be read at all is refused. Throws StorageError
    // (also for a text that is not UTF-8); the file is then unchanged. With a writer, only a text that is
    // not UTF-8 is thrown here.
    void save(const std::vector<Entry>& entries);

    // The text of a file holding `entries`, and the entries of a file's text (none when it is not a valid
    // file). Exposed for tests.
    static std::string encode(const std::vector<Entry>& entries);
    static std::optional<std::vector<Entry>> decode(std::string_view bytes);

private:
    static void write(const std::filesystem::path& folder, const std::string& bytes,
                      std::atomic<bool>& unreadableUnreplaced);

    std::filesystem::path folder_;
    std::shared_ptr<BackgroundWriter> writer_;
    // Shared with the writes in flight, which clear it once the file is replaced.
    std::shared_ptr<std::atomic<bool>> unreadableUnreplaced_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace platform
