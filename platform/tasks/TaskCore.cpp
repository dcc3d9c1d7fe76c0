#include "platform/tasks/TaskCore.hpp"

#include "platform/tasks/Cancellation.hpp"

namespace platform::detail {

namespace {

thread_local TaskCore* current = nullptr;

// Marks a task as the one running on this thread for the length of one step.
class CurrentTaskScope {
public:
    explicit CurrentTaskScope(TaskCore* task) noexcept : previous_(std::exchange(current, task)) {}
    CurrentTaskScope(const CurrentTaskScope&) = delete;
    CurrentTaskScope& operator=(const CurrentTaskScope&) = delete;
    ~CurrentTaskScope() { current = previous_; }

private:
    TaskCore* previous_;
};

} // namespace

TaskCore* currentTask() noexcept
{
    return current;
}

TaskCore::TaskCore(Executor& executor, std::coroutine_handle<> frame) noexcept
    : executor_(executor), frame_(frame)
{
}

TaskCore::~TaskCore()
{
    // Only a frame that never got a resumer can still be here.
    if (frame_)
        frame_.destroy();
}

void TaskCore::addWaiter(TaskCore& waiting, std::coroutine_handle<> handle)
{
    // Reserve first: once the resumer exists, losing it would tear the waiting task down.
    waiters_.reserve(waiters_.size() + 1);
    waiters_.push_back(std::make_shared<Resumer>(waiting.shared_from_this(), handle));
}

void TaskCore::afterStep()
{
    if (!frame_ || !frame_.done())
        return;
    collectResult(frame_);
    finished_ = true;
    std::exchange(frame_, {}).destroy();
    for (auto& waiter : std::exchange(waiters_, {}))
        schedule(std::move(waiter));
}

void TaskCore::abandon() noexcept
{
    if (finished_)
        return;
    finished_ = true;
    storeError(std::make_exception_ptr(CancellationError()));
    if (auto frame = std::exchange(frame_, {}))
        frame.destroy();
    // Dropping their resumers tears the waiting tasks down in turn.
    auto waiters = std::exchange(waiters_, {});
    waiters.clear();
}

Resumer::Resumer(std::shared_ptr<TaskCore> core, std::coroutine_handle<> handle) noexcept
    : core_(std::move(core)), handle_(handle)
{
}

Resumer::~Resumer()
{
    if (handle_)
        core_->abandon();
}

void Resumer::resume()
{
    auto handle = std::exchange(handle_, {});
    if (!handle)
        return;
    CurrentTaskScope scope(core_.get());
    for (auto next = handle; next; next = core_->takeNext())
        next.resume();
    core_->afterStep();
}

void schedule(std::shared_ptr<Resumer> resumer)
{
    Executor& executor = resumer->core().executor();
    executor.post([resumer = std::move(resumer)] { resumer->resume(); });
}

} // namespace platform::detail
