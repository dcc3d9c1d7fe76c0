#pragma once

// Machinery shared by Task, TaskHandle and Continuation. Nothing here is meant to be
// used directly by application code.

#include "platform/tasks/Executor.hpp"

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace platform::detail {

// The outcome of an operation: nothing yet, a value, or the exception it ended with.
template <class T>
class Result {
    static_assert(!std::is_reference_v<T>, "tasks return values, not references");

public:
    bool ready() const noexcept { return state_.index() != 0; }

    template <class V>
    void setValue(V&& value)
    {
        state_.template emplace<1>(std::forward<V>(value));
    }

    void setException(std::exception_ptr error) noexcept { state_.template emplace<2>(std::move(error)); }

    // The value, or the stored exception thrown again.
    const T& get() const&
    {
        check();
        return std::get<1>(state_);
    }

    // Moves the value out, or throws the stored exception.
    T take()
    {
        check();
        return std::move(std::get<1>(state_));
    }

private:
    void check() const
    {
        if (state_.index() == 2)
            std::rethrow_exception(std::get<2>(state_));
        if (state_.index() == 0)
            throw std::logic_error("The operation has no result yet.");
    }

    std::variant<std::monostate, T, std::exception_ptr> state_;
};

template <>
class Result<void> {
public:
    bool ready() const noexcept { return ready_; }
    void setValue() noexcept { ready_ = true; }
    void setException(std::exception_ptr error) noexcept
    {
        error_ = std::move(error);
        ready_ = true;
    }
    void get() const
    {
        if (error_)
            std::rethrow_exception(error_);
        if (!ready_)
            throw std::logic_error("The operation has no result yet.");
    }
    void take() const { get(); }

private:
    bool ready_ = false;
    std::exception_ptr error_;
};

class Resumer;

// The shared state of one started task: the frame of its outermost coroutine, its
// cancellation flag and the tasks waiting for its end. Child tasks awaited inside it
// run in its frames and share this state, as the body of an ordinary function call
// would.
//
// Threading: cancel() and isCancelled() from any thread; everything else on the
// executor.
//
// Lifetime: shared by the task's handles and by whoever can resume it next (a queued
// job, a continuation, or the task it waits for). The frames do not keep it alive:
// they end when the task finishes (its result moves here) or when the one thing able
// to resume it is dropped (the task is then torn down).
class TaskCore : public std::enable_shared_from_this<TaskCore> {
public:
    TaskCore(const TaskCore&) = delete;
    TaskCore& operator=(const TaskCore&) = delete;
    virtual ~TaskCore();

    Executor& executor() const noexcept { return executor_; }

    void cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }
    bool isCancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }
    bool isFinished() const noexcept { return finished_; }

    // The outermost frame until the task finishes or is torn down.
    std::coroutine_handle<> frame() const noexcept { return frame_; }

    // Resumes `handle` (a frame of `waiting`) through the executor once this task has
    // finished.
    void addWaiter(TaskCore& waiting, std::coroutine_handle<> handle);

    // Names the frame to resume once the current one has suspended (a caller whose
    // child just finished); the step loop picks it up.
    void continueWith(std::coroutine_handle<> caller) noexcept { next_ = caller; }

    // The frame named by continueWith(), once.
    std::coroutine_handle<> takeNext() noexcept { return std::exchange(next_, {}); }

    // Called after each step: when the outermost frame has run to its end, keeps the
    // result, releases the frames and wakes the waiters.
    void afterStep();

    // Nothing can resume the task any more: release its frames, give it a cancellation
    // as its outcome and tear down the tasks that were waiting for it.
    void abandon() noexcept;

protected:
    TaskCore(Executor& executor, std::coroutine_handle<> frame) noexcept;

    // Moves the outcome out of the finished outermost frame.
    virtual void collectResult(std::coroutine_handle<> frame) = 0;
    virtual void storeError(std::exception_ptr error) noexcept = 0;

private:
    Executor& executor_;
    std::atomic<bool> cancelled_{false};
    bool finished_ = false;
    std::coroutine_handle<> frame_;
    std::coroutine_handle<> next_;
    std::vector<std::shared_ptr<Resumer>> waiters_;
};

// The one right to resume a suspended task at a given frame. Resuming consumes it;
// dropping it unused means the task can never continue, so it tears the task down.
//
// Threading: resume() on the executor.
class Resumer {
public:
    Resumer(std::shared_ptr<TaskCore> core, std::coroutine_handle<> handle) noexcept;
    Resumer(const Resumer&) = delete;
    Resumer& operator=(const Resumer&) = delete;
    ~Resumer();

    TaskCore& core() const noexcept { return *core_; }

    // Runs the task's next step, with the task marked as the current one: the frame,
    // then each caller that a finishing frame hands back, until one suspends.
    void resume();

private:
    std::shared_ptr<TaskCore> core_;
    std::coroutine_handle<> handle_;
};

// Queues the resumption on the executor of its task.
void schedule(std::shared_ptr<Resumer> resumer);

// The task whose step is running on this thread, or null.
TaskCore* currentTask() noexcept;

// What a task may co_await: only awaitables that resume through the executor. Each
// awaitable type of this library specialises it.
template <class A>
struct IsTaskAwaitable : std::false_type {};

} // namespace platform::detail
