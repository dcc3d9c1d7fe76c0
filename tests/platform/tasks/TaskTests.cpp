/*
 * Tests Task coroutines started with spawn on a ManualExecutor and watched through TaskHandle.
 * Spawned tasks start only when the executor runs them, while an awaited Task runs within the
 * caller's step. Values and exceptions reach both co_await and value(), and tasks waiting on
 * another task resume through the executor in the order they waited. Frames are freed once they
 * finish or can no longer run, cancellation is seen only at checkCancellation or isCancelled, and
 * misuse raises logic_error. Gate answers serve as the points where a task suspends.
 */
#include "platform/tasks/Cancellation.hpp"
#include "platform/tasks/ManualExecutor.hpp"
#include "platform/tasks/Task.hpp"
#include "platform/tasks/TaskHandle.hpp"

#include "Gate.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Finishes without suspending, so awaiting it never queues work.
Task<int> constant(int value)
{
    co_return value;
}

Task<int> failing(std::string message)
{
    // Thrown from the coroutine body; the unreachable co_return is what makes the function a
    // coroutine, so the error is stored in the task instead of escaping the call.
    throw std::runtime_error(message);
    co_return 0;
}

Task<void> append(std::string& log, char c)
{
    log += c;
    co_return;
}

// The frame keeps its copy of `token` for as long as it exists, so the token's use
// count tells whether the frame has been released.
Task<void> waitThenMark([[maybe_unused]] std::shared_ptr<int> token, Gate<int>& gate, bool& reached)
{
    co_await gate.call();
    // Reached only if the gate is answered and the frame is resumed.
    reached = true;
}

class TaskTest : public ::testing::Test {
protected:
    ManualExecutor executor;
};

} // namespace

TEST_F(TaskTest, SpawnedTasksStartInOrderOnTheExecutorNotInsideSpawn)
{
    std::string log;
    auto a = spawn(executor, append(log, 'a'));
    auto b = spawn(executor, [this, &log]() -> Task<void> {
        log += 'b';
        spawn(executor, append(log, 'd')); // behind c
        co_return;
    });
    auto c = spawn(executor, append(log, 'c'));

    EXPECT_EQ(log, "");
    EXPECT_FALSE(a.isFinished());
    // runOne runs only a's start, and a finishes within that step.
    EXPECT_TRUE(executor.runOne());
    EXPECT_EQ(log, "a");
    EXPECT_TRUE(a.isFinished());
    executor.runAll();
    EXPECT_EQ(log, "abcd");
}

TEST_F(TaskTest, AwaitedChildrenRunInsideTheCallersStep)
{
    auto sum = spawn(executor, []() -> Task<int> {
        int total = 0;
        // Each child completes within the same step, so 1+2+3+4 gives 10 after one runOne with
        // nothing left pending.
        for (int i = 1; i <= 4; ++i)
            total += co_await constant(i);
        co_return total;
    });
    EXPECT_TRUE(executor.runOne());
    EXPECT_EQ(executor.pendingCount(), 0u);
    EXPECT_EQ(sum.value(), 10);
}

TEST_F(TaskTest, ManySynchronousChildrenDoNotGrowTheStack)
{
    auto sum = spawn(executor, []() -> Task<long> {
        long total = 0;
        // 200000 awaits of children that finish at once; the test completes only if each child
        // hands back to its caller without stacking nested calls.
        for (int i = 0; i < 200000; ++i)
            total += co_await constant(1);
        co_return total;
    });
    executor.runAll();
    EXPECT_EQ(sum.value(), 200000);
}

TEST_F(TaskTest, ExceptionsReachTheAwaiterAndTheHandle)
{
    auto failed = spawn(executor, []() -> Task<int> {
        int value = co_await failing("center unavailable");
        co_return value + 1;
    });
    auto observer = spawn(executor, [failed]() -> Task<std::string> {
        try {
            // Awaiting the failed handle rethrows its runtime_error here, so the observer returns
            // the message.
            co_await failed;
        } catch (const CancellationError&) {
            co_return "cancelled";
        } catch (const std::runtime_error& error) {
            co_return error.what();
        }
        co_return "no error";
    });
    executor.runAll();

    EXPECT_THROW(failed.value(), std::runtime_error);
    EXPECT_EQ(observer.value(), "center unavailable");
}

TEST_F(TaskTest, AwaitingAFinishedTaskReturnsAtOnce)
{
    auto done = spawn(executor, constant(42));
    executor.runAll();
    ASSERT_TRUE(done.isFinished());

    // done has already finished, so both awaits return 42 without suspending, giving 84 in one
    // step.
    auto reader = spawn(executor, [done]() -> Task<int> { co_return co_await done + co_await done; });
    EXPECT_TRUE(executor.runOne());
    EXPECT_TRUE(reader.isFinished());
    EXPECT_EQ(reader.value(), 84);
}

TEST_F(TaskTest, WaitersResumeThroughTheExecutorInTheOrderTheyWaited)
{
    Gate<int> gate;
    // source waits on the gate, and first and second wait on source, so after runAll all three are
    // suspended and the gate holds one call.
    auto source = spawn(executor, [&gate]() -> Task<int> { co_return co_await gate.call(); });
    std::string log;
    auto first = spawn(executor, [source, &log]() -> Task<void> {
        int value = co_await source;
        log += "first:" + std::to_string(value) + ' ';
    });
    auto second = spawn(executor, [source, &log]() -> Task<void> {
        int value = co_await source;
        log += "second:" + std::to_string(value);
    });
    executor.runAll();
    ASSERT_EQ(gate.waiting.size(), 1u);
    EXPECT_FALSE(first.isFinished());

    // The answer only queues source's step; its waiters are queued when that step completes, so
    // neither writes to log before the later runAll.
    gate.waiting[0].resume(7);
    EXPECT_TRUE(executor.runOne()); // the source finishes and queues its waiters
    EXPECT_TRUE(source.isFinished());
    EXPECT_EQ(log, "");
    executor.runAll();
    EXPECT_EQ(log, "first:7 second:7");
}

TEST_F(TaskTest, ATaskDestroyedBeforeItRanReleasesItsFrame)
{
    auto token = std::make_shared<int>(0);
    Gate<int> gate;
    bool reached = false;
    {
        // Never spawned: the frame holds a copy of token, and destroying the Task frees it without
        // running the body.
        Task<void> lazy = waitThenMark(token, gate, reached);
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_EQ(token.use_count(), 1);

    // Spawned, but its executor goes away before running it.
    std::optional<TaskHandle<void>> handle;
    {
        ManualExecutor shortLived;
        // The executor is destroyed while the start step is still queued: the frame is freed, the
        // body never runs, and the handle reports CancellationError.
        handle = spawn(shortLived, waitThenMark(token, gate, reached));
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(reached);
    EXPECT_TRUE(gate.calls.empty());
    ASSERT_TRUE(handle->isFinished());
    EXPECT_THROW(handle->value(), CancellationError);
}

TEST_F(TaskTest, ATaskWhoseHandleIsDroppedWhileSuspendedRunsToItsEnd)
{
    auto token = std::make_shared<int>(0);
    Gate<int> gate;
    bool reached = false;
    // The returned handle is discarded at once, yet the task goes on running, and after the answer
    // it reaches its end and frees its frame.
    spawn(executor, waitThenMark(token, gate, reached));
    executor.runAll();
    ASSERT_EQ(gate.waiting.size(), 1u);
    EXPECT_EQ(token.use_count(), 2);

    gate.waiting[0].resume(1);
    executor.runAll();
    EXPECT_TRUE(reached);
    EXPECT_EQ(token.use_count(), 1);
}

TEST_F(TaskTest, AFinishedTaskReleasesItsFrameButKeepsItsValue)
{
    auto token = std::make_shared<int>(0);
    auto handle = spawn(executor, [token]() -> Task<std::string> { co_return "kept"; });
    // The spawned lambda's capture holds token until the task finishes; afterwards the frame is
    // gone but the handle still returns the value.
    EXPECT_EQ(token.use_count(), 2);
    executor.runAll();
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(handle.value(), "kept");
}

TEST_F(TaskTest, CaptureOfASpawnedLambdaLiveAcrossSuspensions)
{
    Gate<int> gate;
    std::string seen;
    // The capture is copied into the lambda, so spawn must keep the lambda alive while the task is
    // suspended for text to still read as written.
    auto handle = spawn(executor, [text = std::string(100, 'x'), &gate, &seen]() -> Task<void> {
        co_await gate.call();
        seen = text;
    });
    executor.runAll();
    gate.waiting[0].resume(0);
    executor.runAll();
    EXPECT_EQ(seen, std::string(100, 'x'));
}

TEST_F(TaskTest, CancellationIsOnlyObservedWhereTheCodeChecks)
{
    // Outside a task, isCancelled is false and checkCancellation does not throw.
    EXPECT_FALSE(isCancelled()); // outside any task
    EXPECT_NO_THROW(checkCancellation());

    Gate<int> center;
    std::vector<bool> seenAfterWait;
    auto handle = spawn(executor, [&]() -> Task<int> {
        int added = 0;
        for (const char* name : {"one", "two", "three"}) {
            // Checked before each call: "one" is answered before the cancel, "two" is waiting when
            // it comes and keeps waiting, and this check then throws before "three".
            checkCancellation();
            co_await center.call(name);
            seenAfterWait.push_back(isCancelled());
            ++added;
        }
        co_return added;
    });
    executor.runAll();
    center.waiting[0].resume(0);
    executor.runAll();
    ASSERT_EQ(center.calls.size(), 2u);

    handle.cancel(); // while "two" waits: the wait goes on
    EXPECT_TRUE(handle.isCancelled());
    EXPECT_EQ(executor.runAll(), 0u);
    EXPECT_FALSE(handle.isFinished());

    center.waiting[1].resume(0);
    executor.runAll();
    // false after "one", answered before the cancel; true after "two", answered after it.
    EXPECT_EQ(seenAfterWait, (std::vector<bool>{false, true}));
    EXPECT_EQ(center.calls, (std::vector<std::string>{"one", "two"}));
    EXPECT_THROW(handle.value(), CancellationError);
}

TEST_F(TaskTest, ATaskCancelledBeforeItsFirstStepStillStartsAndSeesIt)
{
    bool started = false;
    auto handle = spawn(executor, [&started]() -> Task<void> {
        started = true;
        checkCancellation();
        co_return;
    });
    // Cancelled before its first step, the task still starts, and its checkCancellation throws.
    handle.cancel();
    executor.runAll();
    EXPECT_TRUE(started);
    EXPECT_THROW(handle.value(), CancellationError);
}

namespace {

Task<int> childThatChecks(Gate<int>& gate)
{
    int value = co_await gate.call();
    // Runs inside the awaiting task, so it sees that task's cancellation and throws
    // CancellationError to it.
    checkCancellation();
    co_return value;
}

} // namespace

TEST_F(TaskTest, AwaitedChildrenSeeTheCancellationOfTheirTask)
{
    Gate<int> gate;
    std::string outcome;
    auto handle = spawn(executor, [&]() -> Task<void> {
        try {
            co_await childThatChecks(gate);
            outcome = "finished";
        } catch (const CancellationError&) {
            outcome = "cancelled";
        }
    });
    executor.runAll();
    handle.cancel();
    gate.waiting[0].resume(3);
    executor.runAll();
    EXPECT_EQ(outcome, "cancelled");
    // The parent caught the error, so its handle finishes without one.
    EXPECT_NO_THROW(handle.value());
}

TEST_F(TaskTest, CancellingATaskThatWaitsForAnotherLeavesTheOtherAlone)
{
    Gate<int> gate;
    auto awaited = spawn(executor, [&gate]() -> Task<int> {
        int value = co_await gate.call();
        checkCancellation();
        co_return value;
    });
    bool resumed = false;
    auto waiting = spawn(executor, [awaited, &resumed]() -> Task<int> {
        int value = co_await awaited;
        resumed = true;
        checkCancellation();
        co_return value;
    });
    executor.runAll();

    waiting.cancel();
    // Cancelling the waiter does not pass to the task it awaits: the awaited task stays
    // uncancelled and the waiter stays suspended until that task finishes.
    EXPECT_FALSE(awaited.isCancelled());
    EXPECT_EQ(executor.runAll(), 0u);
    EXPECT_FALSE(resumed);

    gate.waiting[0].resume(5);
    executor.runAll();
    EXPECT_EQ(awaited.value(), 5);
    EXPECT_TRUE(resumed);
    // The waiter resumes with 5, then its own checkCancellation throws.
    EXPECT_THROW(waiting.value(), CancellationError);
}

// A burst of replacements where each new task cancels the one before and waits for it,
// so the service sees them one at a time, and only the last one applies its outcome.
TEST_F(TaskTest, EachReplacementCancelsAndAwaitsItsPredecessor)
{
    Gate<int> center;
    std::vector<std::string> log;
    std::optional<TaskHandle<void>> current;
    // Takes a copy of the current handle, cancels it, and spawns a task that first awaits it,
    // noting when that wait ends in CancellationError.
    auto scheduleReplacement = [&](std::string name) {
        std::optional<TaskHandle<void>> previous = current;
        if (previous)
            previous->cancel();
        current = spawn(executor, [&, previous, name]() -> Task<void> {
            if (previous) {
                try {
                    co_await *previous;
                } catch (const CancellationError&) {
                    log.push_back("before " + name + ": cancelled");
                }
            }
            checkCancellation();
            co_await center.call(name);
            checkCancellation();
            log.push_back(name + " applied");
        });
    };

    scheduleReplacement("1");
    executor.runAll();
    scheduleReplacement("2");
    // "3" cancels "2" before it starts; "2" waits on "1" and "3" waits on "2", so the center sees
    // only "1".
    scheduleReplacement("3");
    executor.runAll();
    EXPECT_EQ(center.calls, (std::vector<std::string>{"1"}));

    // "1" resumes into its cancelled check and ends without applying. "2" catches that, logs it,
    // and its own check throws because "3" cancelled it. "3" logs that in turn and calls the
    // center.
    center.waiting[0].resume(0);
    executor.runAll();
    ASSERT_EQ(center.calls, (std::vector<std::string>{"1", "3"}));
    center.waiting[1].resume(0);
    executor.runAll();

    EXPECT_EQ(log, (std::vector<std::string>{"before 2: cancelled", "before 3: cancelled", "3 applied"}));
    EXPECT_NO_THROW(current->value());
}

TEST_F(TaskTest, MisuseIsReportedAsLogicError)
{
    std::optional<TaskHandle<void>> self;
    std::string outcome;
    self = spawn(executor, [&]() -> Task<void> {
        try {
            // A task awaiting its own handle gets logic_error, as does a second await of a Task
            // already moved into an await.
            co_await *self;
        } catch (const std::logic_error&) {
            outcome += "self ";
        }
        Task<int> once = constant(1);
        co_await std::move(once);
        try {
            co_await std::move(once);
        } catch (const std::logic_error&) {
            outcome += "twice";
        }
    });
    // value() before the task has finished throws logic_error.
    EXPECT_THROW(self->value(), std::logic_error); // not finished yet
    executor.runAll();
    EXPECT_EQ(outcome, "self twice");
}

TEST_F(TaskTest, TasksThatCanNeverResumeAreTornDownTogether)
{
    auto token = std::make_shared<int>(0);
    Gate<int> gate;
    std::optional<TaskHandle<int>> first;
    std::optional<TaskHandle<int>> second;
    {
        ManualExecutor shortLived;
        first = spawn(shortLived, [token, &gate]() -> Task<int> { co_return co_await gate.call(); });
        // Both frames hold a copy of token, giving 3; second waits on first, which waits on the
        // gate.
        second = spawn(shortLived, [token, first]() -> Task<int> { co_return co_await *first; });
        shortLived.runAll();
        gate.waiting[0].resume(1); // queues the first task's next step, which never runs
        EXPECT_EQ(token.use_count(), 3);
    }
    // With the executor gone, the queued step never runs: both frames are freed and both handles
    // report CancellationError.
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_THROW(first->value(), CancellationError);
    EXPECT_THROW(second->value(), CancellationError);
}
