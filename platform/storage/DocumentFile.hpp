#pragma once

#include <filesystem>
#include <string_view>

// Writing a file the user chose (an export), as opposed to the program's private stores (AtomicFile).
//
// The file gets the user's ordinary mode (0666 less the umask, or the folder's default access list), so
// that a file made to be shared can be read by others. It is written whole under no name of its own
// (O_TMPFILE) and only then linked in place and renamed over the old file, so a crash leaves the old
// file or the new one and no temporary file behind; where the file system has no unnamed files, a named
// temporary file is used instead, and temporary files of the same name that a crash left behind are
// removed before each write. A file in a folder that takes no new files (read-only, not ours) is
// overwritten in place when the file itself may be written. A symbolic link is written through: the
// file at the end of its links is replaced and the link stays.
namespace platform::DocumentFile {

// Writes `bytes` as the whole content of `file`. Throws StorageError with the reason the system gave when
// the file cannot be written; the old file is then as it was, except after a failed write in place.
void write(const std::filesystem::path& file, std::string_view bytes);

} // namespace platform::DocumentFile
