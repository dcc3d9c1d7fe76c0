/*
 * Watches for jumps of the real-time clock through a timerfd. The constructor creates the
 * descriptor, arms it for an instant far ahead with cancel-on-set, and hands it to a
 * QSocketNotifier whose activation calls readable(). A read that fails with ECANCELED means the
 * clock was set, so the timer is armed again and the handler runs. The destructor drops the
 * notifier before closing the descriptor it watches.
 */
#include "services/desktop/ClockChangeWatcher.hpp"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <utility>

namespace platform {

namespace {

// Far enough that the timer never simply expires; near enough for a 64-bit time_t in any kernel.
constexpr std::time_t armSpan = std::time_t(50) * 365 * 24 * 3600;

} // namespace

ClockChangeWatcher::ClockChangeWatcher(std::function<void()> changed) : changed_(std::move(changed))
{
    descriptor_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (descriptor_ < 0)
        return;
    // When arming fails, the descriptor is closed and left at -1, so isActive() reports false and
    // no notifier is made.
    if (!arm()) {
        ::close(descriptor_);
        descriptor_ = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readable(); });
}

ClockChangeWatcher::~ClockChangeWatcher()
{
    notifier_.reset();
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool ClockChangeWatcher::arm()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    itimerspec deadline {};
    deadline.it_value.tv_sec = now.tv_sec + armSpan;
    return ::timerfd_settime(descriptor_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &deadline, nullptr) == 0;
}

void ClockChangeWatcher::readable()
{
    std::uint64_t expirations = 0;
    const ssize_t count = ::read(descriptor_, &expirations, sizeof expirations);
    if (count < 0 && errno == ECANCELED) {
        arm();
        changed_();
    } else if (count == static_cast<ssize_t>(sizeof expirations)) {
        arm(); // fifty years have passed
    }
}

} // namespace platform
