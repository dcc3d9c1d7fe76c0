#include "platform/storage/InstanceLock.hpp"

#include "platform/storage/AtomicFile.hpp"
#include "platform/storage/StorageError.hpp"

#include <algorithm>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>

namespace platform {

namespace {

// The pause between tries while another holds the lock: short beside the moment it is held for.
constexpr std::chrono::milliseconds retryPause {10};

} // namespace

InstanceLock::InstanceLock(std::filesystem::path file, std::chrono::milliseconds patience) : file_(std::move(file))
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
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
        const int error = errno;
        if (error == EINTR)
            continue;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (error == EWOULDBLOCK && left > left.zero()) {
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, retryPause));
            continue;
        }
        state_ = error == EWOULDBLOCK ? State::taken : State::unavailable;
        descriptor_.reset(-1);
        return;
    }
    state_ = State::held;
}

} // namespace platform
