#include "platform/tasks/ManualExecutor.hpp"

#include <utility>

namespace platform {

ManualExecutor::~ManualExecutor()
{
    discardQueuedJobs(mutex_, queue_);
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
