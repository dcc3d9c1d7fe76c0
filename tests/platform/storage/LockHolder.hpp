#pragma once

// Whether a process holds its lock on a file, seen from outside: the kernel's list of locks. Looking there
// takes no lock, so a test that waits for a program to hold its lock never keeps the program from it.

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace storage_test {

inline bool holdsLock(pid_t pid, const std::filesystem::path& file)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return false;
    // A line reads "7: FLOCK  ADVISORY  WRITE 4242 08:01:1234567 0 EOF"; one of a waiter has "->" after
    // the number, and the device is "major:minor:inode".
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, device;
        long holder = 0;
        if (!(fields >> number >> kind >> mode >> access >> holder >> device) || kind != "FLOCK")
            continue;
        const std::size_t colon = device.rfind(':');
        if (colon != std::string::npos && holder == pid && device.substr(colon + 1) == std::to_string(status.st_ino))
            return true;
    }
    return false;
}

} // namespace storage_test
