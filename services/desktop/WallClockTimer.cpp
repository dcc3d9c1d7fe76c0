#include "services/desktop/WallClockTimer.hpp"

#include <QSocketNotifier>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <system_error>

#include <sys/timerfd.h>
#include <unistd.h>

namespace platform {

namespace {

// The deadline as a CLOCK_REALTIME time. An all-zero value would disarm the timer instead of firing it,
// so instants at or before 1970 become its first nanosecond (long past: fires at once).
itimerspec absoluteDeadline(Heliq::Date deadline)
{
    itimerspec spec{};
    const double since1970 = deadline.secondsSince1970();
    if (!(since1970 > 0.0)) {
        spec.it_value.tv_nsec = 1;
        return spec;
    }
    // Far beyond any reminder: clamp instead of overflowing time_t.
    constexpr double latest = 253402300799.0;  // 9999-12-31 23:59:59 UTC
    const double clamped = std::min(since1970, latest);
    double whole = 0.0;
    const double fraction = std::modf(clamped, &whole);
    spec.it_value.tv_sec = static_cast<time_t>(whole);
    spec.it_value.tv_nsec = static_cast<long>(fraction * 1e9);
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
        spec.it_value.tv_nsec = 1;
    return spec;
}

} // namespace

WallClockTimer::WallClockTimer()
{
    descriptor_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (descriptor_ < 0)
        throw std::system_error(errno, std::system_category(), "Could not create the wall-clock timer");
    notifier_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readable(); });
}

WallClockTimer::~WallClockTimer()
{
    notifier_.reset();
    ::close(descriptor_);
}

void WallClockTimer::setHandler(std::function<void()> handler)
{
    handler_ = std::move(handler);
}

void WallClockTimer::arm(Heliq::Date deadline)
{
    const itimerspec spec = absoluteDeadline(deadline);
    if (::timerfd_settime(descriptor_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0)
        throw std::system_error(errno, std::system_category(), "Could not arm the wall-clock timer");
}

void WallClockTimer::disarm()
{
    const itimerspec none{};
    ::timerfd_settime(descriptor_, 0, &none, nullptr);
}

void WallClockTimer::readable()
{
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(descriptor_, &expirations, sizeof expirations);
    // ECANCELED: the clock was set while the timer was armed. The deadline may now be nearer, farther or
    // past, so the owner looks at the time again, exactly as when the deadline came. EAGAIN: the timer
    // was re-armed or disarmed after the descriptor became readable; nothing to do.
    if (got < 0 && errno != ECANCELED)
        return;
    if (handler_)
        handler_();
}

} // namespace platform
