/*
 * Tests that ManualExecutor runs posted jobs only when asked and in first-in, first-out order,
 * that destroying it throws away queued jobs, and that other threads may post to it. runOne runs
 * at most one job and tells whether it did. runAll runs jobs until the queue is empty, counts the
 * jobs posted meanwhile and returns the total.
 */
#include "platform/tasks/ManualExecutor.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using platform::ManualExecutor;

TEST(ManualExecutor, RunsJobsOneByOneInPostingOrder)
{
    ManualExecutor executor;
    std::string log;
    executor.post([&] { log += 'a'; });
    executor.post([&] {
        log += 'b';
        executor.post([&] { log += 'd'; }); // queued behind c, not run inline
    });
    executor.post([&] { log += 'c'; });

    EXPECT_TRUE(log.empty());
    EXPECT_EQ(executor.pendingCount(), 3u);
    EXPECT_TRUE(executor.runOne());
    EXPECT_EQ(log, "a");
    // After runOne ran a, runAll runs b, c and the d that b posted, so it returns 3.
    EXPECT_EQ(executor.runAll(), 3u);
    EXPECT_EQ(log, "abcd");
    // On an empty queue runOne returns false and runAll returns 0.
    EXPECT_FALSE(executor.runOne());
    EXPECT_EQ(executor.runAll(), 0u);
}

TEST(ManualExecutor, DestructionDiscardsQueuedJobsWithoutRunningThem)
{
    auto captured = std::make_shared<int>(0);
    bool ran = false;
    {
        ManualExecutor executor;
        executor.post([captured, &ran] { ran = true; });
        // A job whose destruction posts again must not leave anything behind.
        struct PostsWhenDropped {
            // The destructor posts a job while the executor is discarding its queue, and that late
            // job must be destroyed as well.
            ManualExecutor* executor = nullptr;
            std::shared_ptr<int> captured;
            ~PostsWhenDropped()
            {
                if (executor)
                    executor->post([c = captured] {});
            }
        };
        auto dropper = std::make_shared<PostsWhenDropped>();
        dropper->executor = &executor;
        dropper->captured = captured;
        executor.post([dropper] {});
        dropper.reset();
        // Three owners: the test's own pointer, the first job's capture, and the dropper held only
        // by the second job.
        EXPECT_EQ(captured.use_count(), 3);
    }
    EXPECT_FALSE(ran);
    // Back to 1: the first job was never run, and both queued jobs and the job posted by the
    // destructor were all destroyed.
    EXPECT_EQ(captured.use_count(), 1);
}

TEST(ManualExecutor, AcceptsWorkFromOtherThreads)
{
    ManualExecutor executor;
    std::vector<int> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&executor, &seen, t] {
            for (int i = 0; i < 250; ++i)
                executor.post([&seen, t] { seen.push_back(t); });
        });
    for (auto& thread : threads)
        thread.join();
    // 4 threads each posting 250 jobs give 1000; the jobs push into seen only on this thread
    // during runAll, after every poster has joined.
    EXPECT_EQ(executor.runAll(), 1000u);
    EXPECT_EQ(seen.size(), 1000u);
}
