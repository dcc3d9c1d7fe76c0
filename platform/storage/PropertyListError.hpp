#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// A property list that cannot be read (malformed text, a value of no known kind) or a value that cannot
// be written (a text that is not valid UTF-8, a date outside the years 1 to 9999, nesting too deep).
class PropertyListError : public std::runtime_error {
public:
    explicit PropertyListError(const std::string& message) : std::runtime_error(message) {}
    std::string errorDescription() const { return what(); }
};

} // namespace platform
