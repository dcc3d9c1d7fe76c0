#pragma once

#include <unistd.h>

namespace platform {

// A file descriptor of our own, closed when it goes out of scope; -1 holds none.
struct FileDescriptor {
    int value = -1;

    FileDescriptor() = default;
    explicit FileDescriptor(int v) : value(v) {}
    FileDescriptor(FileDescriptor&& other) noexcept : value(other.release()) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    ~FileDescriptor() { reset(-1); }

    // Closes the one held, if any, and holds `v` instead.
    void reset(int v)
    {
        if (value >= 0)
            ::close(value);
        value = v;
    }
    // Gives the descriptor up without closing it.
    int release()
    {
        const int v = value;
        value = -1;
        return v;
    }
};

} // namespace platform
