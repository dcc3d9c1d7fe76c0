// The host program on desktops whose screens are not where its widgets were placed: a monitor unplugged,
// a resolution lowered, positions that an earlier host wrote in device pixels. Every widget is shown whole
// on a screen, its placement stays for the day its screen comes back. The real program on an X server of
// the test's own, at a fractional scale, whose screens the test sets through RandR's monitors.

#include "tests/platform/storage/TemporaryFolder.hpp"
#include "tests/widgets/host/HostProgramSupport.hpp"
#include "tests/widgets/host/RandrMonitors.hpp"
#include "widgets/host/PlacementStore.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>


using namespace host_program;
using namespace randr_monitors;
using WidgetHost::Placement;
using WidgetHost::PlacementStore;
using WidgetKit::WidgetFamily;

namespace {

bool within(const QRect& window, const std::vector<QRect>& screens)
{
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) { return screen.contains(window); });
}

// Waits until every window in `windows` lies wholly on one of `screens` as the server has it.
bool waitUntilOn(xcb_connection_t* connection, const std::vector<xcb_window_t>& windows,
                 const std::vector<QRect>& screens)
{
    const auto allOn = [&] {
        return std::all_of(windows.begin(), windows.end(), [&](xcb_window_t window) {
            const auto geometry = geometryOf(connection, window);
            return geometry && within(*geometry, screens);
        });
    };
    return allOn() || waitForEvent(connection, [&](const xcb_generic_event_t& event) {
               return (event.response_type & 0x7f) == XCB_CONFIGURE_NOTIFY && allOn();
           });
}

} // namespace

TEST(HostScreens, AWidgetOffEveryScreenOrOnAScreenThatGoesAwayIsShownWholeOnAScreen)
{
    if (::access(hostProgram.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "the host is not built";
    }
    storage_test::TemporaryFolder home;
    // Two 1400×1000 monitors side by side; at 1.5 each is 933×667 in Qt's units, the right one from (1400,0)
    // in both units.
    const PrivateXServer server(home.path() / "xvfb.log", "2800x1000x24");
    if (!server.installed()) {
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    }
    if (server.display().empty()) {
        GTEST_SKIP() << "Xvfb did not come up:\n" << server.log();
    }
    const XConnection connection = watchingConnection(server.display());
    ASSERT_TRUE(connection);
    const QRect left(0, 0, 1400, 1000);
    const QRect right(1400, 0, 1400, 1000);
    const std::uint32_t output = firstOutput(connection.get());
    ASSERT_NE(output, 0u);
    ASSERT_TRUE(setMonitorArea(connection.get(), "left", left, output));
    ASSERT_TRUE(setMonitorArea(connection.get(), "right", right));

    // Where no screen is: what the host wrote before it took device pixels apart from its own units, far
    // above and to the left, far below and to the right (a medium widget). And one on the right screen.
    const fs::path file = placementsFile(home.path());
    const std::vector<Placement> placements {
        {"0C1D2E3F-4A5B-4C6D-8E7F-8091A2B3C4D5", "Orvessa.Schedule", WidgetFamily::systemSmall, {8080, 384}},
        {"1D2E3F4A-5B6C-4D7E-8F80-91A2B3C4D5E6", "Orvessa.Schedule", WidgetFamily::systemSmall, {-3000, -2000}},
        {"2E3F4A5B-6C7D-4E8F-8091-A2B3C4D5E6F7", "Orvessa.Schedule", WidgetFamily::systemMedium, {5000, 5000}},
        {"3F4A5B6C-7D8E-4F80-91A2-B3C4D5E6F708", "Orvessa.Schedule", WidgetFamily::systemSmall, {1500, 100}}};
    PlacementStore(platform::UserDefaults(file)).save(placements);
    const std::vector<std::pair<std::string, std::string>> scaled {{"QT_SCALE_FACTOR", "1.5"}};
    // The widget on the right screen, in device pixels: (1400 + 100 × 1.5, 100 × 1.5).
    const QPoint onRight(1550, 150);

    // Finds the host's windows as they are mapped; the one shown at `onRight`, when there is one.
    const auto mappedWindows = [&](std::optional<xcb_window_t>& onRightWindow) {
        std::vector<xcb_window_t> windows;
        for (std::size_t i = 0; i < placements.size(); ++i) {
            const std::optional<xcb_window_t> window = nextMappedWindow(connection.get());
            if (!window) {
                break;
            }
            windows.push_back(*window);
            if (positionOf(connection.get(), *window) == onRight) {
                onRightWindow = *window;
            }
        }
        return windows;
    };

    {
        const auto host = startHost(home.path(), "xcb", server.display(), scaled);
        ASSERT_TRUE(host->started());
        std::optional<xcb_window_t> onRightWindow;
        const std::vector<xcb_window_t> windows = mappedWindows(onRightWindow);
        ASSERT_EQ(windows.size(), placements.size()) << "the host did not show every widget";
        for (const xcb_window_t window : windows) {
            const auto geometry = geometryOf(connection.get(), window);
            ASSERT_TRUE(geometry);
            EXPECT_TRUE(within(*geometry, {left, right}))
                << "a widget at " << geometry->x() << "," << geometry->y() << " is on no screen";
        }
        ASSERT_TRUE(onRightWindow) << "the widget placed on the right screen is not shown where it was placed";

        // The right monitor is unplugged: every widget comes onto the left one.
        ASSERT_TRUE(removeMonitor(connection.get(), "right"));
        EXPECT_TRUE(waitUntilOn(connection.get(), windows, {left})) << "a widget stayed where no screen is";

        ASSERT_TRUE(host->signal(SIGTERM));
        ASSERT_EQ(host->wait(30000), "exit 0");
    }
    // Nobody moved a widget: the placements are the user's still.
    EXPECT_EQ(host_program::placementsIn(file), placements);

    // Plugged in again: the widget comes back where it was placed.
    ASSERT_TRUE(setMonitorArea(connection.get(), "right", right));
    const auto host = startHost(home.path(), "xcb", server.display(), scaled);
    ASSERT_TRUE(host->started());
    std::optional<xcb_window_t> onRightWindow;
    EXPECT_EQ(mappedWindows(onRightWindow).size(), placements.size());
    EXPECT_TRUE(onRightWindow) << "the widget did not come back to its screen";
    ASSERT_TRUE(host->signal(SIGTERM));
    ASSERT_EQ(host->wait(30000), "exit 0");
}
