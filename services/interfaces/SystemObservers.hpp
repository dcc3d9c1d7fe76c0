#pragma once

#include "services/interfaces/Subscription.hpp"

#include <functional>
#include <memory>

namespace platform {

// Changes of the machine that invalidate what was computed from the clock and the zone.
enum class SystemEvent {
    timeZoneChanged,        // the system's time zone was changed
    clockChanged,           // the wall clock was set (not its normal ticking)
    didWake,                // the machine resumed from suspend
    sessionDidBecomeActive, // the user's session became the active one again
};

class SystemObservers {
public:
    virtual ~SystemObservers() = default;

    // Calls `handler` on the main thread each time `event` happens, until the subscription is destroyed.
    virtual std::unique_ptr<Subscription> observe(SystemEvent event, std::function<void()> handler) = 0;

protected:
    SystemObservers() = default;
    SystemObservers(const SystemObservers&) = default;
    SystemObservers& operator=(const SystemObservers&) = default;
};

} // namespace platform
