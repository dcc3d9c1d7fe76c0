#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

// Notices when the wall clock is set (by hand, by time synchronisation stepping it, or on resume), as
// opposed to its normal ticking: a timer on the real-time clock, armed for an instant far in the future
// with TFD_TIMER_CANCEL_ON_SET, is cancelled by the kernel whenever the clock jumps. The watcher then
// arms it again and calls the handler.
//
// Without timerfd support it stays silent (isActive() is false).
//
// Threading: create it, and get the handler called, on the main thread.
class ClockChangeWatcher {
public:
    explicit ClockChangeWatcher(std::function<void()> changed);
    ClockChangeWatcher(const ClockChangeWatcher&) = delete;
    ClockChangeWatcher& operator=(const ClockChangeWatcher&) = delete;
    ~ClockChangeWatcher();

    bool isActive() const { return descriptor_ >= 0; }

private:
    bool arm();
    void readable();

    std::function<void()> changed_;
    int descriptor_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace platform
