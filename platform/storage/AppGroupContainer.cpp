/*
 * Builds the group's container path inside the groups folder and creates it, turning every refusal
 * and every storage failure into an empty result rather than an exception.
 */
#include "platform/storage/AppGroupContainer.hpp"

#include "platform/storage/AtomicFile.hpp"
#include "platform/storage/StandardPaths.hpp"
#include "platform/storage/StorageError.hpp"

#include <string>

namespace platform::AppGroupContainer {

std::optional<std::filesystem::path> folder(std::string_view group)
{
    if (!StandardPaths::isSafeName(group))
        return std::nullopt;
    const auto groups = StandardPaths::groupContainersFolder();
    if (!groups)
        return std::nullopt;
    auto container = *groups / std::string(group);
    try {
        // Existing folders are accepted as they are; throws when the final path is not a folder.
        AtomicFile::createFolders(container);
    } catch (const StorageError&) {
        return std::nullopt;
    }
    return container;
}

} // namespace platform::AppGroupContainer
