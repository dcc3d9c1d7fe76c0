/*
 * Runs repeating timers on the Qt event loop: every() checks the interval, turns it into whole
 * milliseconds and returns a subscription that owns a precise repeating QTimer calling the given
 * function on each timeout. Destroying the subscription stops the timer.
 */
#include "services/desktop/QtTimerService.hpp"

#include <QTimer>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace platform {

namespace {

class TimerSubscription final : public Subscription {
public:
    TimerSubscription(int milliseconds, std::function<void()> fire)
        : fire_(std::make_shared<std::function<void()>>(std::move(fire))), timer_(new QTimer)
    {
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(milliseconds);
        QObject::connect(timer_, &QTimer::timeout, timer_, [this, fire = fire_] {
            // The handler may destroy this subscription; `fire` keeps the function alive meanwhile and
            // `firing_` tells the destructor not to delete the timer inside its own signal.
            firing_ = true;
            auto alive = alive_;
            (*fire)();
            // When the handler destroyed the subscription, the shared flag copied above reads
            // false and `this` is gone, so firing_ is not touched.
            if (*alive)
                firing_ = false;
        });
        timer_->start();
    }

    ~TimerSubscription() override
    {
        *alive_ = false;
        timer_->stop();
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        // A timer cannot be deleted inside its own timeout signal, so deletion is left to the
        // event loop.
        if (firing_)
            timer_->deleteLater();
        else
            delete timer_;
    }

private:
    std::shared_ptr<std::function<void()>> fire_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QTimer* timer_;
    bool firing_ = false;
};

} // namespace

std::unique_ptr<Subscription> QtTimerService::every(double seconds, std::function<void()> fire)
{
    if (!std::isfinite(seconds) || seconds <= 0.0)
        throw std::invalid_argument("A timer interval must be a positive number of seconds.");
    // For example, 1.5 s gives 1500 ms, and 0.0004 s rounds to 0 ms, which std::max below raises
    // to 1.
    const double milliseconds = std::round(seconds * 1000.0);
    // The check comes before the cast to int, because converting a double beyond int's range is
    // undefined.
    if (milliseconds > std::numeric_limits<int>::max())
        throw std::invalid_argument("The timer interval is too long.");
    return std::make_unique<TimerSubscription>(std::max(1, static_cast<int>(milliseconds)), std::move(fire));
}

} // namespace platform
