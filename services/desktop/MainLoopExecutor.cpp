#include "services/desktop/MainLoopExecutor.hpp"

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace platform {

MainLoopExecutor::MainLoopExecutor() : context_(std::make_unique<QObject>()) {}

MainLoopExecutor::~MainLoopExecutor()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    // Deleting the context removes its wake-up call from the event queue unrun.
    context_.reset();
    discardQueuedJobs(mutex_, queue_);
}

void MainLoopExecutor::post(Job job)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    wakeLocked();
}

void MainLoopExecutor::wakeLocked()
{
    if (wakePending_ || closing_)
        return;
    wakePending_ = true;
    // Posting an event is safe from any thread; the call runs on the context's thread.
    QMetaObject::invokeMethod(context_.get(), [this] { runQueued(); }, Qt::QueuedConnection);
}

void MainLoopExecutor::runQueued()
{
    std::size_t count;
    {
        std::lock_guard lock(mutex_);
        wakePending_ = false;
        count = queue_.size();
    }
    for (; count > 0; --count) {
        Job job;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                break;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Outside the lock, so that the job can post; destroyed before the next one runs.
        [&job]() noexcept { job(); }();
    }
    std::lock_guard lock(mutex_);
    if (!queue_.empty())
        wakeLocked();
}

} // namespace platform
