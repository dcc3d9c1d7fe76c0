#pragma once

#include "platform/storage/StorageError.hpp"

#include <filesystem>
#include <string>
#include <string_view>

// Whole-file reads and crash-safe replacement of small files.
//
// A replacement writes a temporary file in the same folder, flushes it to the disk, renames it over the
// old file and flushes the folder, so that after a crash at any moment the file holds either all of the
// old content or all of the new. Writers of one folder take turns through an advisory lock on the folder
// itself; readers take no lock, because a rename is seen whole or not at all.
namespace platform::AtomicFile {

enum class ReadStatus {
    read,     // `bytes` holds the whole file
    missing,  // there is no such file (nor can there be: a file stands where a folder of the path should)
    tooLarge, // the file is larger than the limit the caller gave; nothing was read
    failed    // the file exists but could not be read (`error` holds errno), or it is not a regular file
};

struct ReadResult {
    ReadStatus status = ReadStatus::missing;
    std::string bytes;
    int error = 0;
};

// Reads a whole regular file of at most `limit` bytes. Never blocks on a pipe or device at that path.
ReadResult read(const std::filesystem::path& file, std::size_t limit);

// Why a read that `failed` did, in words: "it is not a regular file", or the reason the system gave.
std::string failureReason(const ReadResult& result);
// The same as an error of `action` on `file`, for the caller to throw.
StorageError readFailure(StorageError::Action action, const std::filesystem::path& file, const ReadResult& result);

// Creates a folder and its missing parents, new ones readable by the owner only. Throws StorageError.
void createFolders(const std::filesystem::path& folder);

// An exclusive advisory lock on a folder, held for the object's lifetime. Every writer of files in the
// folder holds it, across threads and processes alike. Throws StorageError when the folder cannot be
// opened.
class FolderLock {
public:
    explicit FolderLock(std::filesystem::path folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    int descriptor() const { return descriptor_; }

private:
    std::filesystem::path folder_;
    int descriptor_ = -1;
};

// The functions below work on a file named `name` inside the locked folder. When that name is a symbolic
// link, they work on the file at the end of its links (LinkTarget), in that file's own folder, so that
// the link survives. Their errors carry the reason the system gave.

// Removes temporary files a writer left behind when it was killed before its rename (beside the link's
// target too). Only writers create them and every writer holds the lock, so any that exist now belong to
// no running write.
void removeStaleTemporaries(const FolderLock& lock, std::string_view name);

// Keeps the current content of the file under a new name beside it ("<name>.unreadable", then
// "<name>.unreadable-2", ...), as a second link to the same bytes or, where the system makes no such
// link, as a flushed copy; the folder is flushed before returning. Returns the new name (in the link
// target's folder when the file is a link). Throws StorageError when no copy could be made.
std::string keepCopy(const FolderLock& lock, std::string_view name);

// Replaces the file's content with `bytes` atomically (see above). The new file is the owner's alone
// (mode 0600, whatever the umask): these are the program's private files. Throws StorageError; when it does,
// the old file is still in place unless the failure came after the rename (flushing the folder).
void replace(const FolderLock& lock, std::string_view name, std::string_view bytes);

} // namespace platform::AtomicFile
