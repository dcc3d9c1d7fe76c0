// The widget host ended by a signal (the session manager's SIGTERM at logout, systemd's at shutdown, Ctrl+C
// in a terminal): it ends as when its last widget goes, and the placements it was saving reach the file.
// Each test runs a child of its own, signalled from outside; the test process itself makes no application.

#include "widgets/host/WidgetHost.hpp"

#include "platform/storage/BackgroundWriter.hpp"
#include "services/desktop/MainLoopExecutor.hpp"
#include "services/desktop/QuitSignals.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"
#include "tests/services/desktop/ChildProcess.hpp"
#include "tests/widgets/WidgetTestSupport.hpp"
#include "tests/widgets/host/HostTestSupport.hpp"
#include "widgets/Selvane/OrvessaWidgetBundle.hpp"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace PrayerCore;
using namespace widget_test;
using WidgetHost::Host;
using WidgetHost::Placement;
using WidgetHost::PlacementStore;
using WidgetKit::WidgetFamily;

namespace {

namespace fs = std::filesystem;

constexpr int loopDidNotEnd = 2;
constexpr int notPlaced = 3;
constexpr int notSavedAtQuit = 4;

std::vector<Placement> placementsIn(const fs::path& file)
{
    return PlacementStore(platform::UserDefaults(file)).load();
}

// Whether the process catches SIGTERM, from the kernel's own account of it.
bool catchesSIGTERM(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (SIGTERM - 1)) & 1U;
        }
    }
    return false;
}

const std::string hostProgram = ORVESSA_BINARY_DIR "/Orvessa/orvessa-widget-host";

// Runs the host program as a session starts it, with its folders in `home`, no session bus, and the Qt
// platform `qpa` (on X display `display` when it is "xcb").
std::unique_ptr<ChildProcess> startHost(const fs::path& home, const std::string& qpa, const std::string& display = {})
{
    return std::make_unique<ChildProcess>([&](const ChildProcess::Ready&) {
        for (const int signal : platform::QuitSignals::handled) {
            std::signal(signal, SIG_DFL);
        }
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
        // No session bus: nothing of the machine's own session is touched.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home / "no-bus").string()).c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", qpa.c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        if (!display.empty()) {
            ::setenv("DISPLAY", display.c_str(), 1);
            ::setenv("XAUTHORITY", (home / "no-xauthority").c_str(), 1);
        }
        ::execl(hostProgram.c_str(), hostProgram.c_str(), static_cast<char*>(nullptr));
        return 127;
    });
}

// The widget the host programs below start with.
Placement storedPlacement()
{
    return {"5B7A9C1E-2D3F-4A5B-8C6D-7E8F9A0B1C2D", "Orvessa.Schedule", WidgetFamily::systemSmall, {30, 40}};
}

// The file of the host's placements under `home`, with its folders made.
fs::path placementsFile(const fs::path& home)
{
    fs::create_directories(home / "config" / "orvessa");
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all);
    return home / "config" / "orvessa" / "org.orvessa.widget-host.plist";
}

std::string programInPath(const std::string& name)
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

std::string contentsOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An X server of the test's own (Xvfb) on a display number that the server picks and tells once it takes
// clients. Ended with the object.
class PrivateXServer {
public:
    explicit PrivateXServer(const fs::path& log) : log_(log)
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
                    "1024x768x24", static_cast<char*>(nullptr));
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

// The next top-level window that is mapped on `connection`'s screen (its root must report substructure
// changes to this connection); none after 30 seconds.
std::optional<xcb_window_t> nextMappedWindow(xcb_connection_t* connection)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                if (!mapped->override_redirect) {
                    return mapped->window;
                }
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(connection)) {
            return std::nullopt;
        }
        pollfd entry {xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&entry, 1, static_cast<int>(left.count()));
    }
}

// Where the X server has `window` now.
std::optional<QPoint> positionOf(xcb_connection_t* connection, xcb_window_t window)
{
    const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
    if (!geometry) {
        return std::nullopt;
    }
    return QPoint(geometry->x, geometry->y);
}

// Waits until the process is stopped; false when it ended instead. Its end stays there to be waited for.
bool waitUntilStopped(pid_t pid)
{
    siginfo_t info {};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WEXITED | WNOWAIT) == 0
           && info.si_code == CLD_STOPPED;
}

} // namespace

// A widget placed and then moved, with both saves still on a slow disk (200 ms each) when SIGTERM comes:
// the host's quit waits for them, and the file holds the widget where it was moved to.
TEST(HostQuit, APlacementMovedJustBeforeSIGTERMIsInTheFile)
{
    storage_test::TemporaryFolder folder;
    const fs::path file = folder.path() / "host.plist";
    const QPoint movedTo(140, 90);
    ChildProcess child([&](const ChildProcess::Ready& ready) {
        QApplication& app = application();
        for (const int signal : platform::QuitSignals::handled) {
            std::signal(signal, SIG_DFL);
        }
        const Heliq::Date now = core_test::local(jakarta(), 2025, 3, 10, 6, 30);
        auto clock = std::make_shared<FakeClock>(now);
        const WidgetContext stored = record();
        const Selvane::OrvessaWidgetBundle bundle(Selvane::WidgetDataSource {
            [clock] { return clock->now(); }, [stored] { return std::optional<WidgetContext>(stored); }});
        bool savedAtQuit = false;
        {
            platform::QuitSignals quitSignals;
            platform::MainLoopExecutor executor;
            auto writer = std::make_shared<platform::BackgroundWriter>(
                executor, platform::BackgroundWriter::Options {std::chrono::milliseconds(200)});
            Host host(bundle, clock, PlacementStore(platform::UserDefaults(file).writingInBackground(writer)),
                      [](const QString&) {});
            // As the host's entry point wires them.
            QObject::connect(&quitSignals, &platform::QuitSignals::quitRequested, &app, &QApplication::quit);
            QObject::connect(&app, &QCoreApplication::aboutToQuit, &host, &Host::finishSaves);
            quitSignals.start();
            WidgetHost::WidgetWindow* window = host.addWidget("Orvessa.Schedule", WidgetFamily::systemSmall, {20, 20});
            if (window == nullptr) {
                return notPlaced;
            }
            window->move(movedTo);
            ready();
            QTimer::singleShot(20000, [] { QCoreApplication::exit(loopDidNotEnd); });
            if (const int code = QApplication::exec(); code != 0) {
                return code;
            }
            // The loop is over and the host still stands: the placements must already be on the disk.
            const auto placed = placementsIn(file);
            savedAtQuit = placed.size() == 1 && placed.front().position == movedTo;
        }
        return savedAtQuit ? 0 : notSavedAtQuit;
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitUntilReady());
    ASSERT_TRUE(child.signal(SIGTERM));
    EXPECT_EQ(child.wait(), "exit 0");
    const auto placed = placementsIn(file);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed.front().kind, "Orvessa.Schedule");
    EXPECT_EQ(placed.front().position, movedTo);
}

// The real program: once it catches SIGTERM, SIGTERM ends it as a quit (exit status 0), and the widget it
// showed is still remembered.
TEST(HostQuit, TheHostProgramEndsNormallyOnSIGTERM)
{
    if (::access(hostProgram.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "the host is not built";
    }
    storage_test::TemporaryFolder home;
    const fs::path file = placementsFile(home.path());
    const Placement placement = storedPlacement();
    PlacementStore(platform::UserDefaults(file)).save({placement});

    const auto host = startHost(home.path(), "offscreen");
    ASSERT_TRUE(host->started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!catchesSIGTERM(host->pid()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(catchesSIGTERM(host->pid())) << "the host never took SIGTERM as a request to quit";
    ASSERT_TRUE(host->signal(SIGTERM));
    EXPECT_EQ(host->wait(), "exit 0");
    EXPECT_EQ(placementsIn(file), std::vector<Placement> {placement});
}

// At logout on a busy machine, the window manager moves a widget and the session manager's SIGTERM comes
// before the host has had a turn to read the move's event. The host, stopped across both as a loaded
// machine leaves it, ends with the widget where the screen shows it. The real program, on an X server of
// the test's own where the test moves the window as a window manager does; a few rounds, as the order in
// which the host meets the two is not fixed.
TEST(HostQuit, AMoveByTheWindowManagerJustBeforeSIGTERMIsInTheFile)
{
    if (::access(hostProgram.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "the host is not built";
    }
    storage_test::TemporaryFolder home;
    const PrivateXServer server(home.path() / "xvfb.log");
    if (!server.installed()) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    }
    if (server.display().empty()) {
        // Not the host's doing: the machine gives the test no X server (a normal user where the X
        // sockets' folder is missing, for one).
        GTEST_SKIP() << "Xvfb did not come up:\n" << server.log();
    }
    XConnection connection(xcb_connect(server.display().c_str(), nullptr), &xcb_disconnect);
    ASSERT_EQ(xcb_connection_has_error(connection.get()), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
    // Told of every window mapped on the screen, as a window manager is.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection.get(), root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection.get());

    const fs::path file = placementsFile(home.path());
    PlacementStore(platform::UserDefaults(file)).save({storedPlacement()});
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto host = startHost(home.path(), "xcb", server.display());
        ASSERT_TRUE(host->started());
        const std::optional<xcb_window_t> window = nextMappedWindow(connection.get());
        ASSERT_TRUE(window) << "the host showed no widget";

        ASSERT_TRUE(host->signal(SIGSTOP));
        ASSERT_TRUE(waitUntilStopped(host->pid())) << host->wait();
        const QPoint target(200 + 40 * round, 150 + 10 * round);
        const std::uint32_t position[] = {static_cast<std::uint32_t>(target.x()),
                                          static_cast<std::uint32_t>(target.y())};
        xcb_configure_window(connection.get(), *window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        // The answer comes after the server has made the move, and sent the host its event.
        ASSERT_EQ(positionOf(connection.get(), *window), target);
        ASSERT_TRUE(host->signal(SIGTERM));
        ASSERT_TRUE(host->signal(SIGCONT));
        ASSERT_EQ(host->wait(30000), "exit 0");
        const auto placed = placementsIn(file);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed.front().position, target);
    }
}
