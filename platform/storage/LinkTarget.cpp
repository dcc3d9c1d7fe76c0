#include "platform/storage/LinkTarget.hpp"

#include "platform/storage/StorageError.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

namespace platform::LinkTarget {
namespace {

// As many links as the kernel itself follows before it gives up with ELOOP.
constexpr int maximumLinks = 40;

[[noreturn]] void fail(const std::filesystem::path& file, int error)
{
    throw StorageError(StorageError::Action::followLink, file, error);
}

} // namespace

std::filesystem::path resolve(const std::filesystem::path& file)
{
    std::filesystem::path current = file;
    for (int hop = 0; hop <= maximumLinks; ++hop) {
        struct stat status {};
        // Whatever keeps lstat from answering also keeps the write from happening, and the write reports it.
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return current;
        }
        if (hop == maximumLinks) {
            break;
        }
        // No path the system accepts is longer than PATH_MAX, so a link that fills the buffer is unusable.
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) {
            fail(current, errno);
        }
        if (std::size_t(length) >= target.size()) {
            fail(current, ENAMETOOLONG);
        }
        const std::filesystem::path next(std::string(target.data(), std::size_t(length)));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    fail(file, ELOOP);
}

} // namespace platform::LinkTarget
