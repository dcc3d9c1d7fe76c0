/*
 * Tests how a Continuation from withContinuation hands an answer back to the task that awaits it.
 * Each test spawns a task on a ManualExecutor and runs it up to its await, so Gate keeps the
 * continuation. The test then answers, copies, drops or ignores that continuation, and drives
 * later steps with runOne or runAll. Covered cases: the first answer winning, error answers,
 * answers from another thread, a start that throws, cancellation not ending a wait, dropped
 * continuations, and teardown of a task that is never answered.
 */
#include "platform/tasks/Cancellation.hpp"
#include "platform/tasks/Continuation.hpp"
#include "platform/tasks/ManualExecutor.hpp"
#include "platform/tasks/Task.hpp"
#include "platform/tasks/TaskHandle.hpp"

#include "Gate.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

using namespace platform;

namespace {

class ContinuationTest : public ::testing::Test {
protected:
    ManualExecutor executor;
};

} // namespace

TEST_F(ContinuationTest, ALateAnswerResumesTheTaskInALaterStep)
{
    Gate<std::string> gate;
    std::optional<std::string> received;
    auto handle = spawn(executor, [&]() -> Task<void> { received = co_await gate.call(); });
    // Runs the task up to its co_await, which leaves exactly one continuation in gate.waiting and
    // nothing queued.
    executor.runAll();
    ASSERT_EQ(gate.waiting.size(), 1u);

    // resume reports true for an accepted answer, but it only queues the task's next step; the
    // value is delivered when runOne runs that step.
    EXPECT_TRUE(gate.waiting[0].resume("answer"));
    EXPECT_FALSE(received); // not inside resume()
    EXPECT_EQ(executor.pendingCount(), 1u);
    executor.runOne();
    EXPECT_EQ(received, "answer");
    EXPECT_TRUE(handle.isFinished());
}

TEST_F(ContinuationTest, AnAnswerGivenWhileStartingNeedsNoExtraStep)
{
    auto handle = spawn(executor, []() -> Task<int> {
        // The start function answers before the task has suspended, so the await completes within
        // the first step and nothing more is queued.
        co_return co_await withContinuation<int>([](Continuation<int> answer) { answer.resume(7); });
    });
    EXPECT_TRUE(executor.runOne());
    EXPECT_EQ(executor.pendingCount(), 0u);
    EXPECT_EQ(handle.value(), 7);
}

TEST_F(ContinuationTest, OnlyTheFirstAnswerCounts)
{
    Gate<int> gate;
    auto handle = spawn(executor, gate.call());
    executor.runAll();
    // Copies share one answer: the copy's resume(1) is accepted, and every later answer through
    // any copy, value or error, returns false and is ignored.
    Continuation<int> copy = gate.waiting[0];
    EXPECT_TRUE(copy.resume(1));
    EXPECT_FALSE(gate.waiting[0].resume(2));
    EXPECT_FALSE(gate.waiting[0].resumeThrowing(std::runtime_error("late")));
    executor.runAll();
    EXPECT_EQ(handle.value(), 1);
}

TEST_F(ContinuationTest, AnErrorAnswerIsThrownInTheTask)
{
    Gate<> gate;
    auto handle = spawn(executor, gate.call());
    executor.runAll();

    // A null exception_ptr is rejected with invalid_argument and does not count as the answer:
    // nothing is queued, and the real error below is still accepted.
    EXPECT_THROW(gate.waiting[0].resumeThrowing(std::exception_ptr()), std::invalid_argument);
    EXPECT_EQ(executor.runAll(), 0u);
    EXPECT_FALSE(handle.isFinished());

    EXPECT_TRUE(gate.waiting[0].resumeThrowing(std::runtime_error("not allowed")));
    executor.runAll();
    EXPECT_THROW(handle.value(), std::runtime_error);
}

TEST_F(ContinuationTest, AnAnswerFromAnotherThreadResumesOnTheExecutorThread)
{
    Gate<int> gate;
    std::thread::id resumedOn;
    auto handle = spawn(executor, [&]() -> Task<int> {
        int value = co_await gate.call();
        resumedOn = std::this_thread::get_id();
        co_return value;
    });
    executor.runAll();
    // The thread holds its own copy of the continuation; resuming from there only queues the step,
    // which runs on the test thread in runAll, as resumedOn checks.
    std::thread answering([answer = gate.waiting[0]] { answer.resume(9); });
    answering.join();
    EXPECT_FALSE(handle.isFinished());
    executor.runAll();
    EXPECT_EQ(handle.value(), 9);
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
}

TEST_F(ContinuationTest, AStartThatThrowsFailsTheAwaitAtOnce)
{
    auto handle = spawn(executor, []() -> Task<int> {
        // An exception thrown by the start function leaves the await at once, and handle.value()
        // rethrows it.
        co_return co_await withContinuation<int>([](Continuation<int>) { throw std::runtime_error("no service"); });
    });
    executor.runAll();
    EXPECT_THROW(handle.value(), std::runtime_error);
}

TEST_F(ContinuationTest, AnOperationThatIsNeverAnsweredLeavesTheTaskWaiting)
{
    Gate<int> gate;
    auto handle = spawn(executor, gate.call());
    executor.runAll();
    // Cancelling does not end a wait on an unanswered continuation: no step is queued and the
    // continuation stays held.
    handle.cancel();
    EXPECT_EQ(executor.runAll(), 0u);
    EXPECT_FALSE(handle.isFinished());
    EXPECT_EQ(gate.waiting.size(), 1u);
}

TEST_F(ContinuationTest, DroppingEveryCopyWithoutAnAnswerEndsTheWaitWithAnError)
{
    Gate<int> gate;
    auto kept = spawn(executor, gate.call());
    auto dropped = spawn(executor, []() -> Task<int> {
        // The start function lets its only copy go without answering, so the await fails with
        // AbandonedContinuationError within this runAll.
        co_return co_await withContinuation<int>([](Continuation<int>) {});
    });
    executor.runAll();
    EXPECT_THROW(dropped.value(), AbandonedContinuationError);

    // Destroying the last copies queues the kept task's failing step; it finishes only once runAll
    // runs it.
    gate.waiting.clear();
    EXPECT_FALSE(kept.isFinished());
    executor.runAll();
    EXPECT_THROW(kept.value(), AbandonedContinuationError);
}

TEST_F(ContinuationTest, ANeverAnsweredTaskIsReleasedWhenEverythingGoesAway)
{
    auto token = std::make_shared<int>(0);
    {
        ManualExecutor shortLived;
        Gate<int> gate; // dropped before the executor, as the executor must outlive it
        spawn(shortLived, [token, &gate]() -> Task<int> { co_return co_await gate.call(); });
        shortLived.runAll();
        // A count of 2 means the suspended frame still holds its copy of token; after the scope
        // the gate and then the executor are gone, and the count back at 1 shows the frame was
        // freed.
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_EQ(token.use_count(), 1);
}
