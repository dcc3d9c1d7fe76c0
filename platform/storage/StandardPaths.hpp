#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// Where per-user files live (the XDG base directories), and which names may become a file or folder
// name inside them.
namespace platform::StandardPaths {

// $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or not an absolute path. None when no home
// folder can be found either.
std::optional<std::filesystem::path> configHome();

// $XDG_DATA_HOME, or ~/.local/share, on the same rules.
std::optional<std::filesystem::path> dataHome();

// The folder of this program's defaults domains: <config home>/orvessa.
std::optional<std::filesystem::path> defaultsFolder();

// The folder that holds the App Group containers: <data home>/orvessa/groups.
std::optional<std::filesystem::path> groupContainersFolder();

// Whether a domain or group name can name exactly one entry inside a folder without leaving it or
// hiding itself: not empty, no '/', no NUL, no "..", not beginning with '.', and at most
// `maximumNameLength` bytes, so that every file derived from it (temporary files, copies of an unreadable
// file) stays within the system's limit on name length.
bool isSafeName(std::string_view name);

inline constexpr std::size_t maximumNameLength = 200;

} // namespace platform::StandardPaths
