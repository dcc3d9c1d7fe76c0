#pragma once

#include "services/interfaces/Subscription.hpp"

#include <functional>
#include <memory>

namespace platform {

// Repeating timers on the main loop.
class TimerService {
public:
    virtual ~TimerService() = default;

    // Calls `fire` on the main thread every `seconds` seconds until the subscription is destroyed.
    virtual std::unique_ptr<Subscription> every(double seconds, std::function<void()> fire) = 0;

protected:
    TimerService() = default;
    TimerService(const TimerService&) = default;
    TimerService& operator=(const TimerService&) = default;
};

} // namespace platform
