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

#include <fstream>

#include <unistd.h>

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
    const std::string program = ORVESSA_BINARY_DIR "/Orvessa/orvessa-widget-host";
    if (::access(program.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "the host is not built";
    }
    storage_test::TemporaryFolder home;
    const fs::path config = home.path() / "config";
    const fs::path runtime = home.path() / "runtime";
    fs::create_directories(config / "orvessa");
    fs::create_directories(runtime);
    const fs::path file = config / "orvessa" / "org.orvessa.widget-host.plist";
    const Placement placement {"5B7A9C1E-2D3F-4A5B-8C6D-7E8F9A0B1C2D", "Orvessa.Schedule", WidgetFamily::systemSmall, {30, 40}};
    PlacementStore(platform::UserDefaults(file)).save({placement});

    ChildProcess host([&](const ChildProcess::Ready&) {
        for (const int signal : platform::QuitSignals::handled) {
            std::signal(signal, SIG_DFL);
        }
        ::setenv("HOME", home.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home.path() / "cache").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // No session bus: nothing of the machine's own session is touched.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home.path() / "no-bus").string()).c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        return 127;
    });
    ASSERT_TRUE(host.started());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!catchesSIGTERM(host.pid()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(catchesSIGTERM(host.pid())) << "the host never took SIGTERM as a request to quit";
    ASSERT_TRUE(host.signal(SIGTERM));
    EXPECT_EQ(host.wait(), "exit 0");
    EXPECT_EQ(placementsIn(file), std::vector<Placement> {placement});
}
