/*
 * Runs a BackgroundWriter's writes on one thread, started by the first submit, and hands their
 * outcomes to the executor. submit fills the single `waiting_` slot. run moves that request into
 * `running_` under the mutex and calls the write with the mutex released. afterWrites attaches
 * callbacks to whichever of the two comes last, or posts them at once. flush waits on `finished_`
 * until both are empty, and the destructor sets `stopping_` and joins only after the last waiting
 * write has run.
 */
#include "platform/storage/BackgroundWriter.hpp"

#include <cstdio>
#include <exception>
#include <utility>

namespace platform {

BackgroundWriter::Failure BackgroundWriter::Failure::of(const std::exception& error)
{
    // `storage` stays empty and `unwritten` stays empty unless a StorageError, or the caller for
    // Unwritten, fills them.
    Failure failure{error.what(), std::nullopt, {}};
    if (const auto* storage = dynamic_cast<const StorageError*>(&error))
        failure.storage = *storage;
    return failure;
}

BackgroundWriter::Failure BackgroundWriter::Failure::of(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return of(thrown);
    } catch (...) {
        // Reached when the write threw something not derived from std::exception, which has no
        // text to report.
        return Failure{"The file could not be written.", std::nullopt, {}};
    }
}

BackgroundWriter::BackgroundWriter(Executor& executor, Options options) : executor_(executor), options_(options) {}

BackgroundWriter::~BackgroundWriter()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void BackgroundWriter::submit(Write write)
{
    {
        const std::lock_guard lock(mutex_);
        // The newer write takes the slot, but the callbacks already gathered in the request stay
        // and now follow it.
        if (waiting_) {
            waiting_->write = std::move(write);
        } else {
            waiting_ = Request{std::move(write), {}};
        }
        // The thread starts with the first write: a file that is never written costs no thread.
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void BackgroundWriter::afterWrites(std::function<void()> then)
{
    {
        const std::lock_guard lock(mutex_);
        // The waiting request runs after the running one, so it is the later of the two and the
        // callback belongs to it.
        if (waiting_) {
            waiting_->then.push_back(std::move(then));
            return;
        }
        if (running_) {
            running_->push_back(std::move(then));
            return;
        }
    }
    executor_.post(std::move(then));
}

void BackgroundWriter::report(std::function<void()> job)
{
    executor_.post(std::move(job));
}

void BackgroundWriter::setFailureHandler(FailureHandler handler)
{
    const std::lock_guard lock(mutex_);
    failureHandler_ = std::move(handler);
}

void BackgroundWriter::flush()
{
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return !waiting_ && !running_; });
}

void BackgroundWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // `stopping_` alone does not end the loop while a write still waits, so the destructor
        // never drops a submitted write.
        wake_.wait(lock, [this] { return waiting_ || stopping_; });
        if (!waiting_)
            return;  // stopping, and every write asked for is done
        Request request = std::move(*waiting_);
        waiting_.reset();
        // Set before unlocking, so that flush and afterWrites see a write in flight while the
        // mutex is free.
        running_ = std::move(request.then);
        lock.unlock();

        if (options_.syncDelay.count() > 0)
            std::this_thread::sleep_for(options_.syncDelay);
        std::optional<Failure> failure;
        try {
            request.write();
        } catch (const Unwritten& unwritten) {
            failure = Failure::of(unwritten.cause);
            failure->unwritten = unwritten.names;
        } catch (...) {
            failure = Failure::of(std::current_exception());
        }
        request.write = nullptr;  // whatever the write held goes here, off the caller's thread

        lock.lock();
        std::vector<std::function<void()>> then = std::move(*running_);
        // Copied under the mutex, so a concurrent setFailureHandler cannot change the handler
        // while it is being posted.
        FailureHandler handler = failureHandler_;
        // Posted before the writer counts as finished, so that flush() returns with every outcome queued.
        if (failure) {
            if (handler) {
                executor_.post([handler = std::move(handler), heard = std::move(*failure)] { handler(heard); });
            } else {
                std::fprintf(stderr, "%s\n", failure->description.c_str());
            }
        } else {
            for (auto& job : then)
                executor_.post(std::move(job));
        }
        running_.reset();
        finished_.notify_all();
    }
}

} // namespace platform
