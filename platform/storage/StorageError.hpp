#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// A defaults file or folder that could not be written (or, before a write, read), with the reason the
// system gave. The stored file is unchanged whenever this is thrown before the final rename.
class StorageError : public std::runtime_error {
public:
    explicit StorageError(const std::string& message) : std::runtime_error(message) {}
    std::string errorDescription() const { return what(); }
};

} // namespace platform
