#pragma once

#include "platform/storage/StorageError.hpp"
#include "platform/tasks/Executor.hpp"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// The durable writes of one file, done on a thread of their own so that the thread that asks for them
// (the interface's) never waits on the disk.
//
// A write is a function that brings the file up to date through AtomicFile (so each one is still atomic
// and flushed, and a kill at any moment leaves the last completed write whole) and throws on failure.
// Writes run one at a time, in the order they were asked for. A write asked for while an earlier one is
// still waiting to start takes that one's place: every write brings the whole file up to date, so a burst
// of changes reaches the disk once, as its last state.
//
// A failure goes to the failure handler, and what was to follow a write goes to `then`;
// both run on the executor given at construction (the caller's main loop), never on the writer's thread.
// Destroying the writer first finishes every write asked for: quitting waits for the writes in flight.
//
// Threading: every member may be called from any thread but the writer's own. The executor must outlive
// the writer.
class BackgroundWriter {
public:
    using Write = std::function<void()>;

    // What a failed write threw: its description, and the error itself when it was a StorageError, so
    // that the failure can be told in the user's words; and what the write did not change, when it says.
    struct Failure {
        std::string description;
        std::optional<StorageError> storage;
        // The names of what the write was to change and did not (a defaults domain: the keys of the
        // changes it was writing), for a write that threw Unwritten; empty for any other.
        std::vector<std::string> unwritten;

        static Failure of(const std::exception& error);
        static Failure of(const std::exception_ptr& error);
    };
    // Thrown by a write that names what it did not change, around the error that stopped it, so that
    // whoever hears of the failure knows which of several changes were lost.
    struct Unwritten {
        std::vector<std::string> names;
        std::exception_ptr cause;
    };
    using FailureHandler = std::function<void(const Failure& failure)>;

    struct Options {
        // Added to every write, as a disk slow to flush would take; only tests and benchmarks set it.
        std::chrono::milliseconds syncDelay{0};
    };

    explicit BackgroundWriter(Executor& executor) : BackgroundWriter(executor, Options{}) {}
    BackgroundWriter(Executor& executor, Options options);
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Queues `write` (replacing a write that has not started yet) and returns at once.
    void submit(Write write);

    // Runs `then` on the executor once every write asked for so far has succeeded; at once (still through
    // the executor) when none is waiting or running. Dropped when one of them fails.
    void afterWrites(std::function<void()> then);

    // Called by a write while it runs, to hand what it learned back to the caller's side: runs `job` on the
    // executor, ahead of the write's outcome (its failure or what follows it).
    void report(std::function<void()> job);

    // Who hears of a failed write from now on. Without one, failures are written to the standard error.
    void setFailureHandler(FailureHandler handler);

    // Blocks until every write asked for so far has finished and its outcome has been posted.
    void flush();

private:
    struct Request {
        Write write;
        std::vector<std::function<void()>> then;
    };

    void run();

    Executor& executor_;
    const Options options_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::optional<Request> waiting_;
    // What is to follow the write that is running now, if one is.
    std::optional<std::vector<std::function<void()>>> running_;
    FailureHandler failureHandler_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace platform
