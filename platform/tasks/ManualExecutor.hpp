#pragma once

#include "platform/tasks/Executor.hpp"

#include <cstddef>
#include <deque>
#include <mutex>

namespace platform {

// An executor that runs nothing by itself: tests step through the queued work with
// runOne() or runAll() and so decide exactly when each task resumes.
//
// Threading: post() and pendingCount() are safe from any thread; runOne() and runAll()
// belong to one thread, which then plays the main thread.
//
// Lifetime: destroying it discards the queued jobs without running them (jobs that
// those discards post are discarded too), which releases the tasks they would have
// resumed.
class ManualExecutor final : public Executor {
public:
    ManualExecutor() = default;
    ManualExecutor(const ManualExecutor&) = delete;
    ManualExecutor& operator=(const ManualExecutor&) = delete;
    ~ManualExecutor() override;

    void post(Job job) override;

    // Runs the oldest queued job; false when the queue was empty.
    bool runOne();

    // Runs jobs until the queue is empty, including jobs posted meanwhile; returns how many ran.
    std::size_t runAll();

    std::size_t pendingCount() const;

private:
    mutable std::mutex mutex_;
    std::deque<Job> queue_;
};

} // namespace platform
