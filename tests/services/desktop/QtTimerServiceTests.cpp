/*
 * Tests the timer service whose every() runs a handler repeatedly on the main thread at an
 * interval given in seconds. It returns a subscription, and releasing that subscription stops the
 * handler. A handler may release its own subscription. Intervals that are zero, negative, NaN,
 * infinite or as long as 1e12 seconds throw invalid_argument.
 */
#include "services/desktop/QtTimerService.hpp"

#include "QtTestSupport.hpp"

#include <QThread>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

using platform::QtTimerService;

TEST(QtTimerService, FiresRepeatedlyOnTheMainThreadUntilTheSubscriptionEnds)
{
    QtTimerService timers;
    int fired = 0;
    bool offMain = false;
    auto subscription = timers.every(0.01, [&] {
        ++fired;
        offMain = offMain || QThread::currentThread() != QCoreApplication::instance()->thread();
    });
    ASSERT_TRUE(waitUntil([&] { return fired >= 3; }));
    EXPECT_FALSE(offMain);
    subscription.reset();
    const int atEnd = fired;
    // After the reset, 60 ms of events bring no further calls.
    runEventsFor(60);
    EXPECT_EQ(fired, atEnd);
}

TEST(QtTimerService, AHandlerMayEndItsOwnSubscription)
{
    QtTimerService timers;
    int fired = 0;
    std::unique_ptr<platform::Subscription> subscription;
    subscription = timers.every(0.005, [&] {
        ++fired;
        // Releasing the subscription from inside its own handler ends the repeats after this first
        // call.
        subscription.reset();
    });
    ASSERT_TRUE(waitUntil([&] { return fired == 1; }));
    runEventsFor(50);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(subscription, nullptr);
}

TEST(QtTimerService, IntervalsThatAreNotAPositiveDurationAreRefused)
{
    QtTimerService timers;
    for (double seconds : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e12})
        EXPECT_THROW(timers.every(seconds, [] {}), std::invalid_argument) << seconds;
}
