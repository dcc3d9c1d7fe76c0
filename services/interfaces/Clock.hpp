#pragma once

#include "Heliq/DateUtilities/Date.hpp"

#include <chrono>

namespace platform {

// Where the program reads the current time. Everything that depends on "now" takes a clock, so tests
// drive time instead of waiting for it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Heliq::Date now() const = 0;

protected:
    Clock() = default;
    Clock(const Clock&) = default;
    Clock& operator=(const Clock&) = default;
};

// The machine's wall clock.
class SystemClock final : public Clock {
public:
    Heliq::Date now() const override
    {
        const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
        return Heliq::Date::since1970(std::chrono::duration<double>(since1970).count());
    }
};

} // namespace platform
