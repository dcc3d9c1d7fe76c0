/*
 * Reads cancellation from whichever task the step loop has marked as running on this thread, and
 * throws when that task was cancelled.
 */
#include "platform/tasks/Cancellation.hpp"

#include "platform/tasks/TaskCore.hpp"

namespace platform {

const char* CancellationError::what() const noexcept
{
    return "The task was cancelled.";
}

bool isCancelled() noexcept
{
    const detail::TaskCore* task = detail::currentTask();
    return task != nullptr && task->isCancelled();
}

void checkCancellation()
{
    if (isCancelled())
        throw CancellationError();
}

} // namespace platform
