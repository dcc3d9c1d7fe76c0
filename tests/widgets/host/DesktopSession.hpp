#pragma once

// The desktops people log in to, as the host's tests make them: a window manager that frames windows
// (openbox) with a session bus, a notification server and busy programs beside it, as a session that starts
// many programs at login; and a Wayland session (weston's headless compositor), with or without XWayland.

#include "tests/services/desktop/ChildProcess.hpp"
#include "tests/services/desktop/notifications/NotificationServer.hpp"
#include "tests/widgets/host/HostProgramSupport.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <xcb/xcb.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace desktop_session {

namespace fs = std::filesystem;
using Environment = std::vector<std::pair<std::string, std::string>>;

// A program from PATH, started with `arguments` and `environment` besides the test's own (an empty value
// unsets the variable); its output (standard output and error) is read through lines(). Ended with SIGTERM
// (then SIGKILL) with the object.
class Program {
public:
    Program(const std::string& name, const std::vector<std::string>& arguments, const Environment& environment = {})
    {
        const std::string path = host_program::programInPath(name);
        if (path.empty()) {
            return;
        }
        installed_ = true;
        const int output = lines_.writeEnd();
        process_.emplace([&](const ChildProcess::Ready&) {
            ::dup2(output, STDOUT_FILENO);
            ::dup2(output, STDERR_FILENO);
            for (const auto& [variable, value] : environment) {
                if (value.empty()) {
                    ::unsetenv(variable.c_str());
                } else {
                    ::setenv(variable.c_str(), value.c_str(), 1);
                }
            }
            std::vector<char*> argv {const_cast<char*>(path.c_str())};
            for (const std::string& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(path.c_str(), argv.data());
            return 127;
        });
        lines_.closeWriteEnd();
    }
    ~Program()
    {
        if (process_ && process_->started()) {
            process_->signal(SIGTERM);
            process_->wait(30000);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool installed() const { return installed_; }
    bool started() const { return process_ && process_->started(); }
    host_program::LineReader& lines() { return lines_; }

private:
    bool installed_ = false;
    host_program::LineReader lines_;
    std::optional<ChildProcess> process_;
};

// openbox managing the screen of `display`, with the settings it ships (none of the machine's user's).
class Openbox {
public:
    Openbox(const std::string& display, const fs::path& home)
        : program_("openbox", {"--sm-disable", "--startup", "echo openbox-ready"},
                   {{"DISPLAY", display}, {"HOME", home.string()}, {"XDG_CONFIG_HOME", (home / "config").string()}})
    {
        // It runs its start-up command once it manages the screen and every window on it.
        managing_ = program_.started() && program_.lines().waitFor("openbox-ready").has_value();
    }

    bool installed() const { return program_.installed(); }
    bool managing() const { return managing_; }
    std::string log() { return program_.lines().lines(); }

private:
    Program program_;
    bool managing_ = false;
};

// A session bus of the test's own, and a notification server on it, as the desktop has.
class NotificationSession {
public:
    NotificationSession()
        : bus_("dbus-daemon", {"--session", "--nofork", "--print-address=1"})
    {
        const std::optional<std::string> line = bus_.lines().waitFor("unix:");
        if (!line) {
            return;
        }
        address_ = *line;
        const std::string address = address_;
        server_.emplace([address](const ChildProcess::Ready& ready) {
            int argc = 1;
            char name[] = "notification-server";
            char* argv[] = {name, nullptr};
            QCoreApplication application(argc, argv);
            QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), "server");
            NotificationServer server;
            if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &server)
                || !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
                return 1;
            }
            ready();
            return QCoreApplication::exec();
        });
        if (!server_->waitUntilReady()) {
            address_.clear();
        }
    }

    bool installed() const { return bus_.installed(); }
    // DBUS_SESSION_BUS_ADDRESS; empty when the bus or the server did not come up.
    const std::string& address() const { return address_; }

private:
    Program bus_;
    std::string address_;
    std::optional<ChildProcess> server_;
};

// One busy loop per core, as on a machine that is starting a whole session; they stop with the object.
class BusyLoops {
public:
    BusyLoops()
    {
        const unsigned count = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i) {
            loops_.push_back(std::make_unique<ChildProcess>([](const ChildProcess::Ready&) {
                volatile unsigned long turns = 0;
                for (;;) {
                    turns = turns + 1;
                }
                return 0;
            }));
        }
    }

private:
    std::vector<std::unique_ptr<ChildProcess>> loops_;
};

// weston's headless compositor, a Wayland session of `size` on the socket `socketName` in `runtime` (the
// session's XDG_RUNTIME_DIR), with XWayland beside it when asked.
class Weston {
public:
    Weston(const fs::path& runtime, const std::string& socketName, bool xwayland)
        : socket_(socketName),
          program_("weston", arguments(socketName, xwayland),
                   {{"XDG_RUNTIME_DIR", runtime.string()}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""}})
    {
        if (!program_.started()) {
            return;
        }
        if (xwayland) {
            // Loaded after the shell: the session is complete once XWayland listens.
            if (const auto line = program_.lines().waitFor("xserver listening on display")) {
                display_ = line->substr(line->rfind(' ') + 1);
                up_ = !display_.empty() && display_.front() == ':';
            }
        } else {
            // The shell is loaded once the compositor listens on its socket.
            up_ = program_.lines().waitFor("desktop-shell.so").has_value();
        }
    }

    bool installed() const { return program_.installed(); }
    bool up() const { return up_; }
    const std::string& socketName() const { return socket_; }
    // XWayland's display (":N"); empty without it.
    const std::string& display() const { return display_; }
    std::string log() { return program_.lines().lines(); }

private:
    static std::vector<std::string> arguments(const std::string& socketName, bool xwayland)
    {
        std::vector<std::string> arguments {"--backend=headless-backend.so", "--socket=" + socketName,
                                            "--width=1400", "--height=1000", "--idle-time=0"};
        if (xwayland) {
            arguments.push_back("--xwayland");
        }
        return arguments;
    }

    std::string socket_;
    Program program_;
    std::string display_;
    bool up_ = false;
};

// A file as it stands: any save, even of the same contents, replaces it (saves are atomic renames).
struct FileState {
    ino_t inode = 0;
    std::string contents;

    bool operator==(const FileState&) const = default;
};

inline FileState stateOf(const fs::path& file)
{
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return {};
    }
    return {status.st_ino, host_program::contentsOf(file)};
}

} // namespace desktop_session
