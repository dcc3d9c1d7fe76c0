#include "platform/storage/InstanceLock.hpp"

#include "platform/storage/AtomicFile.hpp"
#include "platform/storage/StorageError.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>

namespace platform {

InstanceLock::InstanceLock(std::filesystem::path file) : file_(std::move(file))
{
    try {
        AtomicFile::createFolders(file_.parent_path());
    } catch (const StorageError&) {
        return;
    }
    // Read-only is enough for the lock and never changes the file; non-blocking, so that a pipe put at
    // its place cannot hold the start up.
    descriptor_.reset(::open(file_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600));
    if (descriptor_.value < 0)
        return;
    while (::flock(descriptor_.value, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        state_ = errno == EWOULDBLOCK ? State::taken : State::unavailable;
        descriptor_.reset(-1);
        return;
    }
    state_ = State::held;
}

} // namespace platform
