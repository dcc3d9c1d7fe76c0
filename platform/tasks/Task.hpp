#pragma once

#include "platform/tasks/TaskCore.hpp"

#include <coroutine>
#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace platform {

template <class T = void>
class Task;

namespace detail {

struct TaskPromiseBase {
    // The started task this frame runs in, and the frame that awaits this one (null
    // for the outermost frame). Both are set when the task is awaited or spawned.
    TaskCore* core = nullptr;
    std::coroutine_handle<> continuation;
    // True while the awaiting frame drives this one's first run from inside its await.
    bool insideCallersAwait = false;

    // Lazy: nothing runs until the task is awaited or spawned.
    std::suspend_always initial_suspend() const noexcept { return {}; }

    // No frame ever resumes another from here: a child that finishes during its
    // caller's await simply returns to it, and one that finishes in a later step names
    // its caller as the next frame for the task's step loop to resume. Resuming directly
    // would nest one call per awaited child, since the compiler does not always turn
    // that transfer into a tail call.
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> frame) const noexcept
        {
            auto& promise = frame.promise();
            if (promise.continuation && !promise.insideCallersAwait)
                promise.core->continueWith(promise.continuation);
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() const noexcept { return {}; }

    // Anything else awaited in a task could resume it on another thread or behind the
    // executor's back.
    template <class A>
    A&& await_transform(A&& awaitable) const noexcept
    {
        static_assert(IsTaskAwaitable<std::remove_cvref_t<A>>::value,
                      "a task may only await Task, TaskHandle and withContinuation");
        return std::forward<A>(awaitable);
    }
};

template <class T>
struct TaskPromise : TaskPromiseBase {
    Result<T> result;

    Task<T> get_return_object() noexcept;
    void return_value(T value) { result.setValue(std::move(value)); }
    void unhandled_exception() noexcept { result.setException(std::current_exception()); }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
    Result<void> result;

    Task<void> get_return_object() noexcept;
    void return_void() noexcept { result.setValue(); }
    void unhandled_exception() noexcept { result.setException(std::current_exception()); }
};

template <class T>
class TaskState;

} // namespace detail

// An asynchronous operation written as a coroutine: `Task<int> f() { ... co_return 1; }`.
// It is lazy. `co_await f()` inside another task runs it as part of that task, the way
// a function call would: it sees that task's cancellation, runs on its executor, and
// hands back the value or throws the exception it ended with. spawn() instead starts it
// as a task of its own (see TaskHandle).
//
// Threading: a task's code only runs in steps on its executor. It may only co_await
// Task, TaskHandle and withContinuation, all of which resume through that executor.
//
// Lifetime: move-only; owns the coroutine frame until it is awaited (the awaiting
// frame then owns it) or spawned (the new task owns it). Destroying a Task that was
// never started destroys the frame and everything in it, without running any of its
// code. The captures of a coroutine lambda live only as long as the lambda object:
// awaiting the call at once (`co_await [&] -> Task<> {...}()`) is fine; otherwise pass
// what the task needs as arguments by value, or hand the lambda itself to spawn().
template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;

    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept
    {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    // Awaiting consumes the task: `co_await f()` or `co_await std::move(task)`.
    auto operator co_await() && noexcept { return Awaiter(std::move(*this)); }

private:
    friend promise_type;
    template <class U>
    friend class detail::TaskState;

    class Awaiter {
    public:
        explicit Awaiter(Task task) noexcept : task_(std::move(task)) {}

        bool await_ready() const
        {
            if (!task_.handle_)
                throw std::logic_error("This task has already been awaited or spawned.");
            return false;
        }

        // Runs the child at once; the caller only suspends if the child did not finish.
        template <class P>
        bool await_suspend(std::coroutine_handle<P> caller) noexcept
        {
            static_assert(std::is_base_of_v<detail::TaskPromiseBase, P>, "only a task can await a task");
            auto& child = task_.handle_.promise();
            child.core = caller.promise().core;
            child.continuation = caller;
            child.insideCallersAwait = true;
            task_.handle_.resume();
            child.insideCallersAwait = false;
            return !task_.handle_.done();
        }

        T await_resume() { return task_.handle_.promise().result.take(); }

    private:
        Task task_;
    };

    explicit Task(std::coroutine_handle<promise_type> handle) noexcept : handle_(handle) {}

    std::coroutine_handle<promise_type> release() noexcept { return std::exchange(handle_, {}); }

    void reset() noexcept
    {
        if (auto handle = std::exchange(handle_, {}))
            handle.destroy();
    }

    std::coroutine_handle<promise_type> handle_;
};

namespace detail {

template <class T>
Task<T> TaskPromise<T>::get_return_object() noexcept
{
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}

inline Task<void> TaskPromise<void>::get_return_object() noexcept
{
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}

template <class T>
struct IsTaskAwaitable<Task<T>> : std::true_type {};

} // namespace detail

} // namespace platform
