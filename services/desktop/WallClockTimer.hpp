#pragma once

#include "services/desktop/WallClockAlarm.hpp"

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

// The wall-clock alarm of the desktop: a timerfd on CLOCK_REALTIME armed with an absolute deadline
// (TFD_TIMER_ABSTIME), so time spent in suspend counts, and with TFD_TIMER_CANCEL_ON_SET, so that setting
// the clock wakes it at once. Its descriptor is watched by the Qt event loop of the thread that made it.
//
// Throws std::system_error when the kernel refuses the timer.
class WallClockTimer final : public WallClockAlarm {
public:
    WallClockTimer();
    ~WallClockTimer() override;
    WallClockTimer(const WallClockTimer&) = delete;
    WallClockTimer& operator=(const WallClockTimer&) = delete;

    void setHandler(std::function<void()> handler) override;
    void arm(Heliq::Date deadline) override;
    void disarm() override;

private:
    void readable();

    int descriptor_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> handler_;
};

} // namespace platform
