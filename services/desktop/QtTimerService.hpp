#pragma once

#include "services/interfaces/TimerService.hpp"

namespace platform {

// Repeating timers on the Qt event loop of the calling thread (the main thread).
//
// These timers count monotonic time, which stands still while the machine sleeps; that is fine for the
// 30-second tick, because the wake and clock observers refresh at once after a resume.
class QtTimerService final : public TimerService {
public:
    // Throws std::invalid_argument unless `seconds` is finite and positive.
    std::unique_ptr<Subscription> every(double seconds, std::function<void()> fire) override;
};

} // namespace platform
