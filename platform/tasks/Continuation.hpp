#pragma once

#include "platform/tasks/TaskCore.hpp"
#include "platform/tasks/Task.hpp"

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace platform {

// What a task waiting in withContinuation() gets when every copy of its Continuation
// was dropped without an answer: the operation can no longer end, and waiting forever
// would hide the fault.
class AbandonedContinuationError : public std::runtime_error {
public:
    AbandonedContinuationError() : std::runtime_error("The operation ended without an answer.") {}
};

namespace detail {

template <class T>
class ContinuationState {
public:
    // Stores the answer unless one came first; wakes the waiting task through its executor.
    template <class Set>
    bool complete(Set&& set)
    {
        std::shared_ptr<Resumer> waiter;
        {
            std::lock_guard lock(mutex_);
            if (completed_)
                return false;
            std::forward<Set>(set)(result_);
            completed_ = true;
            waiter = std::move(waiter_);
        }
        if (waiter)
            schedule(std::move(waiter));
        return true;
    }

    // Registers the task to wake; false when the answer is already there.
    bool suspend(TaskCore& task, std::coroutine_handle<> handle)
    {
        std::lock_guard lock(mutex_);
        if (completed_)
            return false;
        waiter_ = std::make_shared<Resumer>(task.shared_from_this(), handle);
        return true;
    }

    T take()
    {
        std::lock_guard lock(mutex_);
        return result_.take();
    }

private:
    std::mutex mutex_;
    bool completed_ = false;
    Result<T> result_;
    std::shared_ptr<Resumer> waiter_;
};

// Shared by the copies of one Continuation; the last copy to go answers with
// AbandonedContinuationError if nobody answered.
template <class T>
struct ContinuationOwner {
    explicit ContinuationOwner(std::shared_ptr<ContinuationState<T>> s) noexcept : state(std::move(s)) {}
    ContinuationOwner(const ContinuationOwner&) = delete;
    ContinuationOwner& operator=(const ContinuationOwner&) = delete;
    ~ContinuationOwner()
    {
        state->complete([](Result<T>& result) {
            result.setException(std::make_exception_ptr(AbandonedContinuationError()));
        });
    }

    std::shared_ptr<ContinuationState<T>> state;
};

} // namespace detail

// The answering side of a callback-style operation awaited with withContinuation():
// hand it to the callback (or keep it in a test double) and call resume() or
// resumeThrowing() once the operation ends. The first answer counts; later ones are
// ignored and return false. The waiting task never resumes inside these calls: it is
// queued on its executor.
//
// Threading: may be answered, copied and dropped on any thread.
//
// Lifetime: copyable; all copies share one answer. When the last copy goes without an
// answer, the waiting task ends its wait with AbandonedContinuationError. The waiting
// task's executor must still exist at that point.
template <class T = void>
class Continuation {
public:
    template <class V>
        requires(!std::is_void_v<T> && std::constructible_from<T, V &&>)
    bool resume(V&& value) const
    {
        return owner_->state->complete([&](detail::Result<T>& result) { result.setValue(T(std::forward<V>(value))); });
    }

    bool resume() const
        requires std::is_void_v<T>
    {
        return owner_->state->complete([](detail::Result<T>& result) { result.setValue(); });
    }

    // Ends the wait by throwing `error` in the waiting task; `error` must not be null.
    bool resumeThrowing(std::exception_ptr error) const
    {
        if (!error)
            throw std::invalid_argument("A continuation cannot be resumed with an empty error.");
        return owner_->state->complete([&](detail::Result<T>& result) { result.setException(std::move(error)); });
    }

    template <class E>
        requires std::derived_from<std::decay_t<E>, std::exception>
    bool resumeThrowing(E&& error) const
    {
        return resumeThrowing(std::make_exception_ptr(std::forward<E>(error)));
    }

private:
    template <class U, class F>
    friend class ContinuationAwaiter;

    explicit Continuation(std::shared_ptr<detail::ContinuationState<T>> state)
        : owner_(std::make_shared<detail::ContinuationOwner<T>>(std::move(state)))
    {
    }

    std::shared_ptr<detail::ContinuationOwner<T>> owner_;
};

// The awaitable returned by withContinuation().
template <class T, class F>
class [[nodiscard]] ContinuationAwaiter {
public:
    explicit ContinuationAwaiter(F start) : start_(std::move(start)) {}

    bool await_ready() const noexcept { return false; }

    template <class P>
    bool await_suspend(std::coroutine_handle<P> waiting)
    {
        static_assert(std::is_base_of_v<detail::TaskPromiseBase, P>, "only a task can await a continuation");
        state_ = std::make_shared<detail::ContinuationState<T>>();
        // If start throws, the task goes on at once with that exception; nothing waits yet.
        std::invoke(start_, Continuation<T>(state_));
        // An answer given meanwhile (on this thread or another) needs no round trip.
        return state_->suspend(*waiting.promise().core, waiting);
    }

    T await_resume() { return state_->take(); }

private:
    F start_;
    std::shared_ptr<detail::ContinuationState<T>> state_;
};

// Suspends the calling task and hands `start` a Continuation<T>, which the callback of
// an asynchronous operation answers later:
//
//     int n = co_await withContinuation<int>([&](Continuation<int> c) {
//         service.count([c](int value) { c.resume(value); });
//     });
//
// The task goes on with the value (or throws the error) at once when `start` already
// answered, otherwise in a later step on its executor. Cancelling the task does not end
// the wait.
//
// g++ 12 destroys the captures of a temporary lambda twice when it is written directly
// inside `co_await withContinuation(...)` and captures a non-trivial object by value.
// Capture by reference, or name the lambda first and pass the named local.
template <class T = void, class F>
    requires std::invocable<F&, Continuation<T>>
ContinuationAwaiter<T, std::decay_t<F>> withContinuation(F&& start)
{
    return ContinuationAwaiter<T, std::decay_t<F>>(std::forward<F>(start));
}

namespace detail {

template <class T, class F>
struct IsTaskAwaitable<ContinuationAwaiter<T, F>> : std::true_type {};

} // namespace detail

} // namespace platform
