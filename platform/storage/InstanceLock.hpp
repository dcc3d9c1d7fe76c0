#pragma once

#include "platform/storage/FileDescriptor.hpp"

#include <chrono>
#include <filesystem>

namespace platform {

// A lock that a program holds on a file of its own for as long as it runs, so that a second copy finds
// the first even where the copies have no other way to meet (no socket, no session bus); or for a moment,
// so that two copies starting together take turns.
//
// It is the system's advisory lock on an open file (flock), which the kernel lets go when the process
// ends, however it ends: a copy that was killed leaves no stale lock behind, and the file itself (empty,
// left by a crash, written by an older program or on another machine) never counts as a holder. The file
// is opened with close-on-exec, so a program this one starts (a browser for a link) never keeps the lock
// after it. The lock belongs to this object's open file: a second object on the same file finds it
// taken, in this process as in any other.
class InstanceLock {
public:
    enum class State {
        held,        // this object holds the lock
        taken,       // another open of the file (another copy of the program) holds it
        unavailable, // the file cannot be created, opened or locked: nothing is known about other copies
    };

    // Creates the file (for the owner only) and its missing folders, and takes the lock. While another
    // holds it, tries again for at most `patience` (none: tries once), for a lock that is held only for a
    // moment, such as while a copy starts.
    explicit InstanceLock(std::filesystem::path file, std::chrono::milliseconds patience = {});

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return state_; }
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
    FileDescriptor descriptor_;
    State state_ = State::unavailable;
};

} // namespace platform
