#include "platform/tasks/ManualExecutor.hpp"

#include <utility>

namespace platform {

ManualExecutor::~ManualExecutor()
{
    // Dropping a job can tear down a task whose frame owns further work that posts
    // again (an abandoned continuation, for one), so drain until nothing comes back.
    for (;;) {
        std::deque<Job> dropped;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                return;
            dropped.swap(queue_);
        }
        while (!dropped.empty())
            dropped.pop_front();
    }
}

void ManualExecutor::post(Job job)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
}

bool ManualExecutor::runOne()
{
    Job job;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty())
            return false;
        job = std::move(queue_.front());
        queue_.pop_front();
    }
    // The job runs, and is destroyed, outside the lock so that it can post.
    job();
    return true;
}

std::size_t ManualExecutor::runAll()
{
    std::size_t count = 0;
    while (runOne())
        ++count;
    return count;
}

std::size_t ManualExecutor::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

} // namespace platform
