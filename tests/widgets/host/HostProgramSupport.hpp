#pragma once

// For the tests that run the host program itself: its start in a session of the test's own, the file of
// its placements, and an X server of the test's own on which the test sees its windows and moves them as
// a window manager does.

#include "platform/storage/UserDefaults.hpp"
#include "services/desktop/QuitSignals.hpp"
#include "tests/services/desktop/ChildProcess.hpp"
#include "widgets/host/PlacementStore.hpp"

#include <QPoint>
#include <QRect>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace WidgetHost {

// For the tests' messages.
inline void PrintTo(const Placement& placement, std::ostream* out)
{
    *out << placement.kind.toStdString() << " " << static_cast<int>(placement.family) << " at ("
         << placement.position.x() << "," << placement.position.y() << ")";
}

} // namespace WidgetHost

namespace host_program {

namespace fs = std::filesystem;

inline std::vector<WidgetHost::Placement> placementsIn(const fs::path& file)
{
    return WidgetHost::PlacementStore(platform::UserDefaults(file)).load();
}

inline const std::string hostProgram = ORVESSA_BINARY_DIR "/Orvessa/orvessa-widget-host";

// The lines a program of the test's writes into a pipe: the test hands `writeEnd()` to the program as its
// output, then waits for the lines it needs.
class LineReader {
public:
    LineReader()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            read_ = ends[0];
            write_ = ends[1];
        }
    }
    ~LineReader()
    {
        for (const int end : {read_, write_}) {
            if (end >= 0) {
                ::close(end);
            }
        }
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // For the program: dup2() it onto its output (the copy stays open across exec, this end does not).
    int writeEnd() const { return write_; }
    // Once the program has its copy: the reader then sees the end of the output when the program ends.
    void closeWriteEnd()
    {
        if (write_ >= 0) {
            ::close(write_);
            write_ = -1;
        }
    }

    // Waits until a line that contains `text` has come, and returns it; none once the output ended or after
    // `seconds` (a loaded machine starting a sanitized program is given long).
    std::optional<std::string> waitFor(const std::string& text, int seconds = 60)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            for (std::size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                all_ += line + "\n";
                if (line.find(text) != std::string::npos) {
                    return line;
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd entry {read_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) != 1) {
                return std::nullopt;
            }
            char buffer[4096];
            const ssize_t count = ::read(read_, buffer, sizeof buffer);
            if (count <= 0) {
                return std::nullopt;
            }
            pending_.append(buffer, static_cast<std::size_t>(count));
        }
    }

    // Every whole line read so far, for the test's messages.
    const std::string& lines() const { return all_; }

private:
    int read_ = -1;
    int write_ = -1;
    std::string pending_;
    std::string all_;
};

// Runs the host program as a session starts it, with its folders in `home`, no session bus, and the Qt
// platform `qpa` (on X display `display` when it is "xcb"; none: the host chooses), with `environment` set
// besides. Its standard output goes to `output` and its standard error to `errors` when given.
inline std::unique_ptr<ChildProcess> startHost(const fs::path& home, const std::string& qpa,
                                               const std::string& display = {},
                                               const std::vector<std::pair<std::string, std::string>>& environment = {},
                                               int output = -1, int errors = -1)
{
    return std::make_unique<ChildProcess>([&](const ChildProcess::Ready&) {
        for (const int signal : platform::QuitSignals::handled) {
            std::signal(signal, SIG_DFL);
        }
        if (output >= 0) {
            ::dup2(output, STDOUT_FILENO);
        }
        if (errors >= 0) {
            ::dup2(errors, STDERR_FILENO);
        }
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
        // No session bus: nothing of the machine's own session is touched.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home / "no-bus").string()).c_str(), 1);
        if (qpa.empty()) {
            ::unsetenv("QT_QPA_PLATFORM");
        } else {
            ::setenv("QT_QPA_PLATFORM", qpa.c_str(), 1);
        }
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("XDG_SESSION_TYPE");
        // The scale is the test's to choose, not the machine's.
        for (const char* variable : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                                     "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI"}) {
            ::unsetenv(variable);
        }
        if (display.empty()) {
            ::unsetenv("DISPLAY");
        } else {
            ::setenv("DISPLAY", display.c_str(), 1);
            ::setenv("XAUTHORITY", (home / "no-xauthority").c_str(), 1);
        }
        for (const auto& [name, value] : environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::execl(hostProgram.c_str(), hostProgram.c_str(), static_cast<char*>(nullptr));
        return 127;
    });
}

// The file of the host's placements under `home`, with its folders made.
inline fs::path placementsFile(const fs::path& home)
{
    fs::create_directories(home / "config" / "orvessa");
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all);
    return home / "config" / "orvessa" / "org.orvessa.widget-host.plist";
}

inline std::string programInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return {};
}

inline std::string contentsOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An X server of the test's own (Xvfb) with one screen of `size` ("WIDTHxHEIGHTxDEPTH", device pixels), on
// a display number that the server picks and tells once it takes clients. Ended with the object.
class PrivateXServer {
public:
    explicit PrivateXServer(const fs::path& log, const std::string& size = "1024x768x24") : log_(log)
    {
        const std::string program = programInPath("Xvfb");
        if (program.empty()) {
            return;
        }
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            return;
        }
        server_.emplace([&](const ChildProcess::Ready&) {
            // The server writes its display's number into the pipe's write end, kept open across exec.
            ::fcntl(ends[1], F_SETFD, 0);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
            const std::string fd = std::to_string(ends[1]);
            ::execl(program.c_str(), program.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                    size.c_str(), static_cast<char*>(nullptr));
            return 127;
        });
        ::close(ends[1]);
        // The number comes once the server is up; a slow machine is given long.
        std::string number;
        pollfd entry {ends[0], POLLIN, 0};
        char byte = 0;
        while (::poll(&entry, 1, 30000) == 1 && ::read(ends[0], &byte, 1) == 1 && byte != '\n') {
            number += byte;
        }
        ::close(ends[0]);
        if (byte == '\n' && !number.empty()) {
            display_ = ":" + number;
        }
    }
    ~PrivateXServer()
    {
        if (server_ && server_->started()) {
            // SIGTERM, so that the server removes its lock file and socket.
            server_->signal(SIGTERM);
            server_->wait(30000);
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool installed() const { return server_.has_value(); }
    // ":<number>"; empty when the server did not come up.
    const std::string& display() const { return display_; }
    std::string log() const { return contentsOf(log_); }

private:
    fs::path log_;
    std::optional<ChildProcess> server_;
    std::string display_;
};

using XConnection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// A connection to `display` that is told of every window mapped, moved or unmapped on the screen, as a
// window manager is; null when the server cannot be reached.
inline XConnection watchingConnection(const std::string& display)
{
    XConnection connection(xcb_connect(display.c_str(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()) != 0) {
        return XConnection(nullptr, &xcb_disconnect);
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection.get(), root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection.get());
    return connection;
}

// Waits for the events of `connection` until `done` takes one (each is handed over once); false after
// 30 seconds or when the connection breaks.
inline bool waitForEvent(xcb_connection_t* connection, const std::function<bool(const xcb_generic_event_t&)>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
            if (done(*event)) {
                return true;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(connection)) {
            return false;
        }
        pollfd entry {xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&entry, 1, static_cast<int>(left.count()));
    }
}

// Waits until `holds` is true, looking again at every event of `connection`; false after 30 seconds.
inline bool waitUntil(xcb_connection_t* connection, const std::function<bool()>& holds)
{
    return holds() || waitForEvent(connection, [&](const xcb_generic_event_t&) { return holds(); });
}

// The next top-level window that is mapped on `connection`'s screen (its root must report substructure
// changes to this connection); none after 30 seconds.
inline std::optional<xcb_window_t> nextMappedWindow(xcb_connection_t* connection)
{
    std::optional<xcb_window_t> window;
    waitForEvent(connection, [&](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto& mapped = reinterpret_cast<const xcb_map_notify_event_t&>(event);
            if (!mapped.override_redirect) {
                window = mapped.window;
            }
        }
        return window.has_value();
    });
    return window;
}

// Where the X server has `window` now, in device pixels.
inline std::optional<QRect> geometryOf(xcb_connection_t* connection, xcb_window_t window)
{
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
    if (!geometry) {
        return std::nullopt;
    }
    return QRect(geometry->x, geometry->y, geometry->width, geometry->height);
}

inline std::optional<QPoint> positionOf(xcb_connection_t* connection, xcb_window_t window)
{
    const auto geometry = geometryOf(connection, window);
    return geometry ? std::optional<QPoint>(geometry->topLeft()) : std::nullopt;
}

// Moves `window` to `target` (device pixels) as a window manager does, and returns once the server has
// made the move (and so sent its owner the event).
inline bool moveWindow(xcb_connection_t* connection, xcb_window_t window, QPoint target)
{
    const std::uint32_t position[] = {static_cast<std::uint32_t>(target.x()), static_cast<std::uint32_t>(target.y())};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
    // The answer comes after the server has made the move.
    return positionOf(connection, window) == target;
}

} // namespace host_program
