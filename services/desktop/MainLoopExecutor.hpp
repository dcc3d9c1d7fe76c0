#pragma once

#include "platform/tasks/Executor.hpp"

#include <deque>
#include <memory>
#include <mutex>

class QObject;

namespace platform {

// The application's executor: runs every job on the Qt event loop of the thread that created it (the
// main thread), one after another, in the order they were posted.
//
// Threading: post() may be called from any thread. Jobs run on the creating thread, never inside post().
// A job must not throw; one that does ends the program, since an exception cannot cross Qt's event loop.
//
// Lifetime: create it after the QCoreApplication and destroy it before. Destroying it drops the jobs that
// are still queued without running them (also jobs posted while they are being dropped), which tears down
// the tasks they would have resumed.
class MainLoopExecutor final : public Executor {
public:
    MainLoopExecutor();
    MainLoopExecutor(const MainLoopExecutor&) = delete;
    MainLoopExecutor& operator=(const MainLoopExecutor&) = delete;
    ~MainLoopExecutor() override;

    void post(Job job) override;

private:
    // Runs the jobs that were queued when the event loop called in; later ones wait for the next call,
    // so that a task that keeps posting cannot starve the loop's own events.
    void runQueued();
    void wakeLocked();

    std::mutex mutex_;
    std::deque<Job> queue_;
    bool wakePending_ = false;
    bool closing_ = false;
    std::unique_ptr<QObject> context_;
};

} // namespace platform
