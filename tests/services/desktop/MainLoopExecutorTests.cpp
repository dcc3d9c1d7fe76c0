/*
 * Checks the executor that runs posted jobs on the Qt main thread. Jobs run later, never inside
 * post, in the order they were posted, even when they come from other threads or from inside
 * another job. A coroutine task spawned on the executor resumes there when a worker thread answers
 * it. Destroying the executor drops its queued jobs and waiting tasks without running them.
 * Nothing runs until the event loop does, so every test drives the loop through waitUntil or
 * runEventsFor. Sentinel counts destructions, which shows that dropped jobs release what they
 * captured.
 */
#include "services/desktop/MainLoopExecutor.hpp"

#include "platform/tasks/Continuation.hpp"
#include "platform/tasks/TaskHandle.hpp"

#include "QtTestSupport.hpp"

#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using platform::MainLoopExecutor;

namespace {

// Counts its own destructions, and can post once more to an executor while it goes.
struct Sentinel {
    // Shared with the test so the count outlives the sentinel; raised once per destruction.
    std::shared_ptr<int> destroyed;
    // When set, the destructor posts one more job to this executor, so a job is posted while the
    // executor is dropping its queue.
    MainLoopExecutor* postOnDestruction = nullptr;
    std::shared_ptr<bool> laterRan;

    ~Sentinel()
    {
        ++*destroyed;
        if (postOnDestruction) {
            // Copied first so the posted job keeps the flag alive after the sentinel is gone.
            auto ran = laterRan;
            postOnDestruction->post([ran] { *ran = true; });
        }
    }
};

} // namespace

TEST(MainLoopExecutor, RunsJobsInOrderOnTheMainThreadButNeverInsidePost)
{
    MainLoopExecutor executor;
    std::vector<int> order;
    bool insidePost = false;
    bool ranInsidePost = false;
    for (int i = 0; i < 5; ++i) {
        // True only for the span of each post call, so a job run synchronously inside post would
        // set ranInsidePost.
        insidePost = true;
        executor.post([&, i] {
            ranInsidePost = ranInsidePost || insidePost;
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            order.push_back(i);
            if (i == 2)
                executor.post([&] { order.push_back(99); }); // behind everything already queued
        });
        insidePost = false;
    }
    // Nothing has run yet: every job waits for the event loop.
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(waitUntil([&] { return order.size() == 6; }));
    // 99 was posted while job 2 ran, after 3 and 4 were already queued, so it comes last.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 99}));
    EXPECT_FALSE(ranInsidePost);
}

TEST(MainLoopExecutor, JobsPostedFromOtherThreadsRunOnTheMainThreadInEachThreadsOrder)
{
    MainLoopExecutor executor;
    constexpr int threads = 4;
    constexpr int perThread = 200;
    std::vector<std::vector<int>> seen(threads);
    std::atomic<int> offMain{0};
    // Only the jobs touch seen and ran, and they are meant to run on the main thread, which also
    // polls ran in waitUntil.
    int ran = 0;
    {
        // The jthreads join when this block ends, so every post has returned before the waiting
        // begins.
        std::vector<std::jthread> posters;
        for (int t = 0; t < threads; ++t)
            posters.emplace_back([&, t] {
                for (int i = 0; i < perThread; ++i)
                    executor.post([&, t, i] {
                        if (QThread::currentThread() != QCoreApplication::instance()->thread())
                            ++offMain;
                        seen[t].push_back(i);
                        ++ran;
                    });
            });
    }
    ASSERT_TRUE(waitUntil([&] { return ran == threads * perThread; }));
    EXPECT_EQ(offMain.load(), 0);
    for (const auto& one : seen) {
        ASSERT_EQ(one.size(), std::size_t(perThread));
        // Each thread's own order is kept; jobs from different threads may interleave in any way.
        EXPECT_TRUE(std::is_sorted(one.begin(), one.end()));
    }
}

TEST(MainLoopExecutor, DestructionDropsQueuedJobsWithoutRunningThem)
{
    auto destroyed = std::make_shared<int>(0);
    auto laterRan = std::make_shared<bool>(false);
    bool ran = false;
    {
        MainLoopExecutor executor;
        // Once the local pointers are reset, each sentinel is held only by its job's capture.
        auto plain = std::shared_ptr<Sentinel>(new Sentinel{destroyed, nullptr, laterRan});
        auto posting = std::shared_ptr<Sentinel>(new Sentinel{destroyed, &executor, laterRan});
        executor.post([&ran, plain] { ran = true; });
        executor.post([&ran, posting] { ran = true; });
        plain.reset();
        posting.reset();
        // The queued jobs still hold both sentinels.
        EXPECT_EQ(*destroyed, 0);
    }
    // Both jobs, and the one posted while the second was dropped, are gone; none ran.
    EXPECT_EQ(*destroyed, 2);
    // The loop runs after the executor is gone, so anything it left queued would run now and show.
    runEventsFor(50);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(*laterRan);
}

TEST(MainLoopExecutor, ResumesTasksWhoseAnswerComesFromAnotherThread)
{
    MainLoopExecutor executor;
    std::jthread worker;
    // start hands the continuation to a worker thread, which resumes it with 42; the rest of the
    // coroutine must still run on the main thread, giving 43.
    auto handle = platform::spawn(executor, [&]() -> platform::Task<int> {
        auto start = [&](platform::Continuation<int> answer) {
            worker = std::jthread([answer] { answer.resume(42); });
        };
        const int value = co_await platform::withContinuation<int>(start);
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        co_return value + 1;
    });
    ASSERT_TRUE(waitUntil([&] { return handle.isFinished(); }));
    EXPECT_EQ(handle.value(), 43);
}

TEST(MainLoopExecutor, DestructionTearsDownTasksThatWaitForTheirNextStep)
{
    auto destroyed = std::make_shared<int>(0);
    auto laterRan = std::make_shared<bool>(false);
    bool ran = false;
    {
        MainLoopExecutor executor;
        auto sentinel = std::shared_ptr<Sentinel>(new Sentinel{destroyed, nullptr, laterRan});
        // Only the queued first step keeps the task; the handle goes before the executor does.
        platform::spawn(executor, [sentinel, &ran]() -> platform::Task<void> {
            ran = true;
            co_return;
        });
        sentinel.reset();
        EXPECT_EQ(*destroyed, 0);
    }
    // Destroying the executor destroyed the task, which released the sentinel without running the
    // body.
    EXPECT_EQ(*destroyed, 1);
    EXPECT_FALSE(ran);
}
