#pragma once

#include "platform/storage/StorageError.hpp"

#include <filesystem>
#include <string>
#include <string_view>

// Writing a file the user chose (an export), as opposed to the program's private stores (AtomicFile).
//
// A new file gets the user's ordinary mode (0666 less the umask, or the folder's default access list), so
// that a file made to be shared can be read by others; a file that is replaced keeps the permission bits
// the user gave it. It is written whole under no name of its own (O_TMPFILE) and only then linked in
// place and renamed over the old file, so a crash leaves the old file or the new one and no temporary
// file behind; where the file system has no unnamed files, a named temporary file is used instead, and
// temporary files of the same name that a crash left behind are removed before each write.
//
// Two kinds of existing file are overwritten in place instead, where a crash in the middle leaves the
// new beginning over the old end: a file with other hard links (a rename would cut it off from them, and
// they would keep the old content), and a writable file in a folder that takes no new files (read-only,
// not ours). A file the user may not write is never replaced. A symbolic link is written through: the
// file at the end of its links is replaced and the link stays.
namespace platform::DocumentFile {

// A file that exists and that the user may not write (its mode, its owner, a read-only file system): it
// is left as it was. `name` is the file name as chosen, without its folder.
class ReadOnlyError : public StorageError {
public:
    explicit ReadOnlyError(const std::string& name) : StorageError("“" + name + "” is read-only."), name_(name) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// Writes `bytes` as the whole content of `file`. Throws ReadOnlyError for an existing file the user may
// not write, and StorageError with the reason the system gave when the file cannot be written otherwise;
// the old file is then as it was, except after a failed write in place.
void write(const std::filesystem::path& file, std::string_view bytes);

} // namespace platform::DocumentFile
