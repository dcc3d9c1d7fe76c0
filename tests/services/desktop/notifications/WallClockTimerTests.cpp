#include "services/desktop/WallClockTimer.hpp"

#include "services/interfaces/Clock.hpp"
#include "tests/services/desktop/notifications/NotificationTestSupport.hpp"

#include <gtest/gtest.h>

#include <QElapsedTimer>

// These tests use the machine's real clock on purpose: what they check is the kernel's timer itself.
namespace {

using namespace notification_test;

// How long a timer that is due may take to be heard: generous, as a loaded machine may not run this
// process for seconds; a timer that fires returns at once.
constexpr int firesWithin = 20000;

struct Fired {
    int count = 0;
    qint64 afterMilliseconds = -1;
};

class WallClockTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        timer.setHandler([this] {
            ++fired.count;
            fired.afterMilliseconds = elapsed.elapsed();
        });
        elapsed.start();
    }

    bool waitForFire(int milliseconds)
    {
        return pumpUntil(executor, [this] { return fired.count > 0; }, milliseconds);
    }

    QCoreApplication& app = application();  // before the timer: its notifier needs the application
    platform::SystemClock clock;
    platform::ManualExecutor executor;
    platform::WallClockTimer timer;
    QElapsedTimer elapsed;
    Fired fired;
};

TEST_F(WallClockTimerTest, FiresAtAnAbsoluteDeadlineThroughTheEventLoop)
{
    timer.arm(clock.now() + 0.2);
    ASSERT_TRUE(waitForFire(firesWithin));
    EXPECT_GE(fired.afterMilliseconds, 190);
    pumpUntil(executor, [] { return false; }, 100);
    EXPECT_EQ(fired.count, 1) << "a one-shot deadline fires once";
}

TEST_F(WallClockTimerTest, APastDeadlineFiresAtOnceButNeverInsideArm)
{
    timer.arm(clock.now() - 3600);
    EXPECT_EQ(fired.count, 0);
    ASSERT_TRUE(waitForFire(firesWithin));
    EXPECT_EQ(fired.count, 1);
}

TEST_F(WallClockTimerTest, ArmingAgainReplacesTheDeadlineAndDisarmingForgetsIt)
{
    timer.arm(clock.now() + 0.05);
    timer.arm(clock.now() + 0.3);
    ASSERT_TRUE(waitForFire(firesWithin));
    EXPECT_GE(fired.afterMilliseconds, 280);

    fired = {};
    timer.arm(clock.now() + 0.1);
    timer.disarm();
    EXPECT_FALSE(waitForFire(300));
}

} // namespace
