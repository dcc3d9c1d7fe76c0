/*
 * Discards a stopping executor's queued jobs without running them.
 */
#include "platform/tasks/Executor.hpp"

namespace platform {

void discardQueuedJobs(std::mutex& mutex, std::deque<Executor::Job>& queue)
{
    for (;;) {
        std::deque<Executor::Job> dropped;
        {
            std::lock_guard lock(mutex);
            if (queue.empty())
                return;
            // Jobs are destroyed after the lock is released, so one that posts while being torn
            // down can take the same mutex.
            dropped.swap(queue);
        }
        while (!dropped.empty())
            dropped.pop_front();
    }
}

} // namespace platform
