#pragma once

#include "Heliq/DateUtilities/Date.hpp"

#include <functional>

namespace platform {

// Wakes its owner when the wall clock reaches an instant. Unlike a monotonic timer it keeps counting
// while the machine sleeps, so after a resume it fires at once if the instant passed meanwhile. It also
// fires early when somebody sets the wall clock; the owner then looks at the time again and re-arms.
//
// Threading: main thread only; the handler runs there, from the event loop, never inside arm().
class WallClockAlarm {
public:
    virtual ~WallClockAlarm() = default;

    // The function called when the alarm goes off (the deadline came, or the clock was set).
    virtual void setHandler(std::function<void()> handler) = 0;

    // Goes off at `deadline` (at once when it has already passed); replaces any earlier deadline.
    virtual void arm(Heliq::Date deadline) = 0;

    // Forgets the deadline; the handler is not called until the next arm().
    virtual void disarm() = 0;

protected:
    WallClockAlarm() = default;
    WallClockAlarm(const WallClockAlarm&) = default;
    WallClockAlarm& operator=(const WallClockAlarm&) = default;
};

} // namespace platform
