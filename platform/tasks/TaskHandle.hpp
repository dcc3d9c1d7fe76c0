#pragma once

#include "platform/tasks/Executor.hpp"
#include "platform/tasks/Task.hpp"
#include "platform/tasks/TaskCore.hpp"

#include <concepts>
#include <coroutine>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace platform {

namespace detail {

// A started task together with its outcome once it has one.
template <class T>
class TaskState final : public TaskCore {
public:
    TaskState(Executor& executor, Task<T> task) : TaskState(executor, task.release()) {}

    const Result<T>& result() const noexcept { return result_; }

private:
    using Frame = std::coroutine_handle<TaskPromise<T>>;

    TaskState(Executor& executor, Frame frame) : TaskCore(executor, frame)
    {
        if (!frame)
            throw std::logic_error("This task has already been awaited or spawned.");
        frame.promise().core = this;
    }

    void collectResult(std::coroutine_handle<> frame) override
    {
        result_ = std::move(Frame::from_address(frame.address()).promise().result);
    }

    void storeError(std::exception_ptr error) noexcept override { result_.setException(std::move(error)); }

    Result<T> result_;
};

template <class R>
struct IsTask : std::false_type {};
template <class T>
struct IsTask<Task<T>> : std::true_type {};

template <class F, class R>
R runKeepingAlive(F body)
{
    co_return co_await std::invoke(body);
}

} // namespace detail

// The handle of a task started with spawn(): it can be cancelled, asked whether it has
// finished, and awaited by other tasks (`co_await handle` gives the value or throws what
// the task ended with, CancellationError included). Awaiting a finished task returns at
// once; awaiting an unfinished one resumes the awaiting task through the executor after
// the end. Awaiting does not pass the awaiter's cancellation on, and cancelling never
// interrupts a wait: the task only stops where its code checks.
//
// Threading: cancel() and isCancelled() from any thread; the rest on the executor.
//
// Lifetime: a copyable reference. A started task runs to its end whether or not a handle
// still refers to it; its frames are released as soon as it finishes, the outcome stays
// as long as a handle does. Awaiting gives a copy of the value, so T must be copyable to
// be awaited through a handle. A task must not wait for itself, directly or in a cycle,
// and tasks that wait for each other run on the same executor.
template <class T = void>
class TaskHandle {
public:
    // Asks the task to stop; it does so at its next check (see isCancelled()).
    void cancel() const noexcept { state_->cancel(); }
    bool isCancelled() const noexcept { return state_->isCancelled(); }
    bool isFinished() const noexcept { return state_->isFinished(); }

    // The value of a finished task, or the exception it ended with thrown again.
    // Throws std::logic_error while the task is still running.
    decltype(auto) value() const
    {
        if (!state_->isFinished())
            throw std::logic_error("The task has not finished.");
        return state_->result().get();
    }

    auto operator co_await() const noexcept { return Awaiter{state_}; }

private:
    template <class U>
    friend TaskHandle<U> spawn(Executor& executor, Task<U> task);

    struct Awaiter {
        std::shared_ptr<detail::TaskState<T>> state;

        bool await_ready() const noexcept { return state->isFinished(); }

        template <class P>
        void await_suspend(std::coroutine_handle<P> waiting)
        {
            static_assert(std::is_base_of_v<detail::TaskPromiseBase, P>, "only a task can await a task");
            detail::TaskCore* core = waiting.promise().core;
            if (core == state.get())
                throw std::logic_error("A task cannot wait for itself.");
            state->addWaiter(*core, waiting);
        }

        T await_resume() const { return state->result().get(); }
    };

    explicit TaskHandle(std::shared_ptr<detail::TaskState<T>> state) noexcept : state_(std::move(state)) {}

    std::shared_ptr<detail::TaskState<T>> state_;
};

// Starts `task` as a task of its own on `executor` (its first step is queued, not run
// here) and returns its handle.
template <class T>
TaskHandle<T> spawn(Executor& executor, Task<T> task)
{
    auto state = std::make_shared<detail::TaskState<T>>(executor, std::move(task));
    auto start = std::make_shared<detail::Resumer>(state, state->frame());
    detail::schedule(std::move(start));
    return TaskHandle<T>(std::move(state));
}

// Starts the coroutine callable `body` (typically a lambda returning Task<T>) as a task
// of its own. The callable is kept alive inside the task, so its captures stay valid
// until the task ends.
template <class F>
    requires std::invocable<F&> && detail::IsTask<std::invoke_result_t<F&>>::value
auto spawn(Executor& executor, F body)
{
    using R = std::invoke_result_t<F&>;
    return spawn(executor, detail::runKeepingAlive<F, R>(std::move(body)));
}

namespace detail {

template <class T>
struct IsTaskAwaitable<TaskHandle<T>> : std::true_type {};

} // namespace detail

} // namespace platform
