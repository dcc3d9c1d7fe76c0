#pragma once

#include <filesystem>

// Where a write to a path really lands when the path is a symbolic link (a dotfiles setup links the
// settings into a repository of its own). Writers replace the file at the end of the links, so the links
// survive the write.
namespace platform::LinkTarget {

// The file that `file` finally names: `file` itself when it is no symbolic link (or names nothing);
// otherwise the end of its chain of links, each relative link read from the folder that holds it. A link
// to a file that does not exist names that file, which a write then creates. Throws StorageError when the
// chain is longer than the system follows (a loop).
std::filesystem::path resolve(const std::filesystem::path& file);

} // namespace platform::LinkTarget
