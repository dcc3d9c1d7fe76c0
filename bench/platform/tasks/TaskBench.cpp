/*
 * Times the coroutine task machinery on a ManualExecutor that the benchmarks drive themselves with
 * runAll and runOne. The three cases are spawning and draining a task that does no work, awaiting
 * many child tasks inside one task, and resuming a task that is suspended on a callback-style
 * continuation. The task bodies do almost nothing, so the measured cost is creating, suspending
 * and resuming the coroutines and the executor steps that run them.
 */
#include "platform/tasks/Continuation.hpp"
#include "platform/tasks/ManualExecutor.hpp"
#include "platform/tasks/Task.hpp"
#include "platform/tasks/TaskHandle.hpp"

#include <benchmark/benchmark.h>

#include <optional>

using namespace platform;

namespace {

// Returns its argument without suspending, so any awaiting or spawning of it costs only the task
// machinery.
Task<int> constant(int value)
{
    co_return value;
}

// Start a task on the executor and run it to its end.
void SpawnAndRun(benchmark::State& state)
{
    ManualExecutor executor;
    for (auto _ : state) {
        auto handle = spawn(executor, constant(1));
        // Drains the executor so the spawned task has run to its end before its value is read.
        executor.runAll();
        benchmark::DoNotOptimize(handle.value());
    }
}
BENCHMARK(SpawnAndRun);

// One awaited child inside a running task (the cost of an asynchronous function call).
void AwaitChild(benchmark::State& state)
{
    ManualExecutor executor;
    const auto calls = state.range(0);
    for (auto _ : state) {
        auto handle = spawn(executor, [calls]() -> Task<long> {
            long total = 0;
            for (long i = 0; i < calls; ++i)
                total += co_await constant(1);
            co_return total;
        });
        executor.runAll();
        benchmark::DoNotOptimize(handle.value());
    }
    // Counts each awaited child as one item, so with Arg(1000) every iteration adds 1000 items and
    // the rate reads as child calls per second.
    state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(AwaitChild)->Arg(1000);

// A callback-style operation answered later: suspend, answer, resume through the executor.
void ContinuationRoundTrip(benchmark::State& state)
{
    ManualExecutor executor;
    std::optional<Continuation<int>> pending;
    auto handle = spawn(executor, [&pending]() -> Task<long> {
        long total = 0;
        for (;;) {
            // The callback keeps the continuation in pending, and the task stays suspended until
            // that continuation is resumed.
            int value = co_await withContinuation<int>([&pending](Continuation<int> c) { pending = std::move(c); });
            // A negative answer is the signal to finish; it is sent only once, after the timed
            // loop.
            if (value < 0)
                co_return total;
            total += value;
        }
    });
    // Runs the task up to its first suspension, so pending already holds a continuation when
    // timing starts.
    executor.runAll();
    for (auto _ : state) {
        // The continuation is moved out and pending is cleared before resuming, because resuming
        // lets the task loop and store its next continuation in pending.
        auto answer = std::move(*pending);
        pending.reset();
        answer.resume(1);
        // One executor step per answer lets the resumed task add the value and suspend again.
        executor.runOne();
    }
    auto answer = std::move(*pending);
    pending.reset();
    // After timing, -1 ends the loop so the task completes and its handle has a value to read.
    answer.resume(-1);
    executor.runAll();
    benchmark::DoNotOptimize(handle.value());
}
BENCHMARK(ContinuationRoundTrip);

} // namespace
