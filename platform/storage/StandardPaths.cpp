/*
 * Works out per-user folders by the XDG base-directory rules: an absolute environment variable
 * wins; otherwise a fixed folder under the home is used, and the home comes from HOME or the
 * password database. Every step gives an empty optional rather than a relative or missing path.
 * The defaults and group folders add fixed subfolders to those bases.
 */
#include "platform/storage/StandardPaths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform::StandardPaths {
namespace {

std::optional<std::filesystem::path> absolutePathFromEnvironment(const char* name)
{
    // An unset or empty variable gives no path.
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    std::filesystem::path path(value);
    // The base-directory rules ignore relative values: they would depend on the working folder.
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

std::optional<std::filesystem::path> homeFolder()
{
    if (auto home = absolutePathFromEnvironment("HOME"))
        return home;
    // sysconf may answer -1 when the system sets no size, and 16384 bytes are tried then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A failed lookup, a missing entry or a home that is not absolute all give no folder.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return std::nullopt;
    return std::filesystem::path(found->pw_dir);
}

std::optional<std::filesystem::path> baseDirectory(const char* variable, const char* fallbackUnderHome)
{
    if (auto path = absolutePathFromEnvironment(variable))
        return path;
    if (auto home = homeFolder())
        return *home / fallbackUnderHome;
    return std::nullopt;
}

} // namespace

std::optional<std::filesystem::path> configHome() { return baseDirectory("XDG_CONFIG_HOME", ".config"); }

std::optional<std::filesystem::path> dataHome() { return baseDirectory("XDG_DATA_HOME", ".local/share"); }

std::optional<std::filesystem::path> defaultsFolder()
{
    if (auto base = configHome())
        return *base / "orvessa";
    return std::nullopt;
}

std::optional<std::filesystem::path> groupContainersFolder()
{
    if (auto base = dataHome())
        return *base / "orvessa" / "groups";
    return std::nullopt;
}

// Refuses an empty name, one longer than maximumNameLength, one starting with a dot, and any
// holding a slash, a NUL or "..". So the name is one entry of its folder, never a parent or a
// nested path.
bool isSafeName(std::string_view name)
{
    return !name.empty() && name.size() <= maximumNameLength && name.front() != '.' &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

} // namespace platform::StandardPaths
