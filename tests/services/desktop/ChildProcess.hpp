#pragma once

// A forked child of the test that runs a function of its own and tells the parent once it is ready; the
// parent then signals it and looks at how it ended. The child makes its own Qt application, so the parent
// must not have made one (its event loop's descriptors would be shared with the child).

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

class ChildProcess {
public:
    using Ready = std::function<void()>;

    // Runs `body` in the child; it calls `ready` once the parent may go on, and its result is the child's
    // exit code.
    explicit ChildProcess(const std::function<int(const Ready& ready)>& body)
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ends[0]);
            const int readyEnd = ends[1];
            int code = 70;
            try {
                code = body([readyEnd] {
                    const char byte = 1;
                    [[maybe_unused]] const ssize_t written = ::write(readyEnd, &byte, 1);
                });
            } catch (...) {
            }
            ::_exit(code);
        }
        ::close(ends[1]);
        readyEnd_ = ends[0];
    }

    ~ChildProcess()
    {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (readyEnd_ >= 0)
            ::close(readyEnd_);
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Waits at most `milliseconds` for the child to say it is ready.
    bool waitUntilReady(int milliseconds = 20000) const
    {
        pollfd entry {readyEnd_, POLLIN, 0};
        char byte = 0;
        return ::poll(&entry, 1, milliseconds) == 1 && ::read(readyEnd_, &byte, 1) == 1;
    }

    bool signal(int number) const { return ::kill(pid_, number) == 0; }

    // How the child ended ("exit 0", "signal 15"), waiting at most `milliseconds`; "still running" (and the
    // child is killed) when it did not end by then.
    std::string wait(int milliseconds = 20000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return "still running";
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ended_ = true;
        if (WIFEXITED(status))
            return "exit " + std::to_string(WEXITSTATUS(status));
        if (WIFSIGNALED(status))
            return "signal " + std::to_string(WTERMSIG(status));
        return "status " + std::to_string(status);
    }

private:
    pid_t pid_ = -1;
    int readyEnd_ = -1;
    bool ended_ = false;
};
