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
#include "tests/widgets/host/HostProgramSupport.hpp"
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
using namespace host_program;

namespace {

namespace fs = std::filesystem;

constexpr int loopDidNotEnd = 2;
constexpr int notPlaced = 3;
constexpr int notSavedAtQuit = 4;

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

// The widget the host programs below start with.
Placement storedPlacement()
{
    return {"5B7A9C1E-2D3F-4A5B-8C6D-7E8F9A0B1C2D", "Orvessa.Schedule", WidgetFamily::systemSmall, {30, 40}};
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

// A scaled desktop (a 200 % or a 150 % X11 session, where Qt scales by QT_SCALE_FACTOR) logged out of with
// SIGTERM, again and again, with nothing moved: the widget is shown and kept where it was placed. Then
// another X client moves it, as a window manager does: the placement is the new place in Qt's units, not
// in the server's device pixels, and the next start shows it there.
TEST(HostQuit, ScaledLogoutsKeepTheWidgetWhereItIsAndAMoveIsStoredInScaledUnits)
{
    if (::access(hostProgram.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "the host is not built";
    }
    struct Scale {
        std::string factor;
        QPoint shownAt; // where the placement (30,40) is on the screen, in device pixels
        QPoint movedTo; // device pixels
        QPoint stored;  // Qt's units
    };
    for (const Scale& scale : {Scale {"2", {60, 80}, {600, 400}, {300, 200}},
                               Scale {"1.5", {45, 60}, {600, 402}, {400, 268}}}) {
        SCOPED_TRACE("QT_SCALE_FACTOR=" + scale.factor);
        storage_test::TemporaryFolder home;
        const PrivateXServer server(home.path() / "xvfb.log", "1400x1000x24");
        if (!server.installed()) {
            GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
        }
        if (server.display().empty()) {
            GTEST_SKIP() << "Xvfb did not come up:\n" << server.log();
        }
        const XConnection connection = watchingConnection(server.display());
        ASSERT_TRUE(connection);
        const fs::path file = placementsFile(home.path());
        const Placement placement = storedPlacement();
        PlacementStore(platform::UserDefaults(file)).save({placement});
        const std::vector<std::pair<std::string, std::string>> scaled {{"QT_SCALE_FACTOR", scale.factor}};

        for (int logout = 0; logout < 3; ++logout) {
            SCOPED_TRACE("logout " + std::to_string(logout));
            const auto host = startHost(home.path(), "xcb", server.display(), scaled);
            ASSERT_TRUE(host->started());
            const std::optional<xcb_window_t> window = nextMappedWindow(connection.get());
            ASSERT_TRUE(window) << "the host showed no widget";
            EXPECT_EQ(positionOf(connection.get(), *window), scale.shownAt);
            ASSERT_TRUE(host->signal(SIGTERM));
            ASSERT_EQ(host->wait(30000), "exit 0");
            ASSERT_EQ(placementsIn(file), std::vector<Placement> {placement});
        }

        {
            const auto host = startHost(home.path(), "xcb", server.display(), scaled);
            ASSERT_TRUE(host->started());
            const std::optional<xcb_window_t> window = nextMappedWindow(connection.get());
            ASSERT_TRUE(window) << "the host showed no widget";
            ASSERT_TRUE(moveWindow(connection.get(), *window, scale.movedTo));
            ASSERT_TRUE(host->signal(SIGTERM));
            ASSERT_EQ(host->wait(30000), "exit 0");
            const auto placed = placementsIn(file);
            ASSERT_EQ(placed.size(), 1u);
            EXPECT_EQ(placed.front().position, scale.stored);
        }
        const auto host = startHost(home.path(), "xcb", server.display(), scaled);
        ASSERT_TRUE(host->started());
        const std::optional<xcb_window_t> window = nextMappedWindow(connection.get());
        ASSERT_TRUE(window) << "the host showed no widget";
        EXPECT_EQ(positionOf(connection.get(), *window), scale.movedTo);
        ASSERT_TRUE(host->signal(SIGTERM));
        ASSERT_EQ(host->wait(30000), "exit 0");
    }
}
