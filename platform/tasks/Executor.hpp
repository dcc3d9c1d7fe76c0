#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace platform {

// The place where every task step runs: the application's main event loop, or a
// ManualExecutor in tests. Tasks never resume anywhere else, so code inside a task
// may touch main-thread state without locks.
//
// Threading: post() may be called from any thread (callbacks of the desktop services
// arrive on their own threads); the jobs themselves run one after another on the
// executor's thread, in the order they were posted.
//
// Lifetime: the executor must outlive every task, task handle and continuation bound
// to it. An executor that stops (or is destroyed) with jobs still queued must destroy
// those jobs without running them; the tasks they would have resumed are then torn
// down and their memory released.
class Executor {
public:
    using Job = std::function<void()>;

    virtual ~Executor() = default;

    // Queues `job` behind everything posted before it. Never runs it inside post().
    virtual void post(Job job) = 0;

protected:
    Executor() = default;
    Executor(const Executor&) = default;
    Executor& operator=(const Executor&) = default;
};

// Destroys every job in `queue` without running it, for an executor that stops. Dropping a job can tear
// down a task whose frame owns further work that posts again (an abandoned continuation, for one), so
// this drains until nothing comes back. `mutex` guards `queue` and must not be held by the caller.
void discardQueuedJobs(std::mutex& mutex, std::deque<Executor::Job>& queue);

} // namespace platform
