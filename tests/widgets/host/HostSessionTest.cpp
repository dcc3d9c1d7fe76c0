// The host program on the desktops people log in to. Under a window manager that frames windows (openbox),
// with a session bus, a notification server and busy programs beside it, and in a Wayland session (weston's
// headless compositor) with and without XWayland, a widget's stored place changes only when someone moves
// it: starting, framing, mapping, a screen that goes and comes back, a compositor that places windows
// itself, none of these write the placements file. In a Wayland session whose X display does not answer,
// the host runs on Wayland without a word about X11.

#include "tests/platform/storage/TemporaryFolder.hpp"
#include "tests/widgets/host/DesktopSession.hpp"
#include "tests/widgets/host/HostProgramSupport.hpp"
#include "tests/widgets/host/RandrMonitors.hpp"
#include "widgets/host/PlacementStore.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace host_program;
using namespace desktop_session;
using WidgetHost::Placement;
using WidgetHost::PlacementStore;
using WidgetKit::WidgetFamily;

namespace {

const Placement onTheScreen {"5B7A9C1E-2D3F-4A5B-8C6D-7E8F9A0B1C2D", "Orvessa.Schedule", WidgetFamily::systemMedium,
                             {500, 300}};
// Where an earlier host once wrote a widget: no screen is there.
const Placement whereNoScreenIs {"6C8B0D2F-3E4A-4B5C-9D7E-8F9A0B1C2D3E", "Orvessa.Schedule",
                                 WidgetFamily::systemSmall, {8080, 384}};

// The windows the window manager manages on `connection`'s screen (_NET_CLIENT_LIST), oldest first.
std::vector<xcb_window_t> managedWindows(xcb_connection_t* connection)
{
    const xcb_atom_t list = randr_monitors::atom(connection, "_NET_CLIENT_LIST");
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, randr_monitors::rootOf(connection), list,
                                                XCB_ATOM_WINDOW, 0, 64),
                               nullptr),
        &std::free);
    if (!property) {
        return {};
    }
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
    return {windows, windows + xcb_get_property_value_length(property.get()) / 4};
}

// Where `window` is on the screen, wherever it hangs (in device pixels).
std::optional<QPoint> screenPositionOf(xcb_connection_t* connection, xcb_window_t window)
{
    const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> onRoot(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, randr_monitors::rootOf(connection), 0, 0),
            nullptr),
        &std::free);
    return onRoot ? std::optional<QPoint>(QPoint(onRoot->dst_x, onRoot->dst_y)) : std::nullopt;
}

// Where the windows that the window manager manages are shown now, oldest first.
std::vector<QRect> shownWindows(xcb_connection_t* connection)
{
    std::vector<QRect> shown;
    for (const xcb_window_t window : managedWindows(connection)) {
        const auto position = screenPositionOf(connection, window);
        const auto geometry = geometryOf(connection, window);
        if (position && geometry) {
            shown.emplace_back(*position, geometry->size());
        }
    }
    return shown;
}

// Waits until the managed windows are shown at `expected` (false after 30 seconds, and the test's message
// says where they are).
testing::AssertionResult shownAt(xcb_connection_t* connection, const std::vector<QRect>& expected)
{
    if (waitUntil(connection, [&] { return shownWindows(connection) == expected; })) {
        return testing::AssertionSuccess();
    }
    testing::AssertionResult failure = testing::AssertionFailure() << "the widgets are shown at";
    for (const QRect& window : shownWindows(connection)) {
        failure << " (" << window.x() << "," << window.y() << " " << window.width() << "x" << window.height() << ")";
    }
    return failure;
}

struct XSession {
    storage_test::TemporaryFolder home;
    std::unique_ptr<PrivateXServer> server;
    XConnection connection {nullptr, &xcb_disconnect};
    std::unique_ptr<Openbox> openbox;
    std::string skipped; // why the machine cannot give the test this session

    explicit XSession(const std::string& size)
    {
        server = std::make_unique<PrivateXServer>(home.path() / "xvfb.log", size);
        if (!server->installed() || server->display().empty()) {
            skipped = "Xvfb did not come up (scripts/deps.sh installs it):\n" + server->log();
            return;
        }
        connection = watchingConnection(server->display());
        if (!connection) {
            skipped = "the X server cannot be reached";
            return;
        }
        // Told also when the window manager lists the windows it manages.
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection.get(), randr_monitors::rootOf(connection.get()), XCB_CW_EVENT_MASK,
                                     &mask);
        xcb_flush(connection.get());
    }

    // openbox, managing the screen; false (and why in `skipped`) when it cannot.
    bool startOpenbox()
    {
        openbox = std::make_unique<Openbox>(server->display(), home.path());
        if (!openbox->installed()) {
            skipped = "openbox is not installed (scripts/deps.sh installs it)";
        } else if (!openbox->managing()) {
            skipped = "openbox did not take the screen:\n" + openbox->log();
        }
        return skipped.empty();
    }
};

// Starts the host on `session`'s display, waits until it has shown its `count` widgets, and returns it.
std::unique_ptr<ChildProcess> startShown(const XSession& session, const Environment& environment, LineReader& output,
                                         std::size_t count)
{
    Environment probed = environment;
    probed.emplace_back("ORVESSA_WIDGET_HOST_PROBE", "1");
    auto host = startHost(session.home.path(), "xcb", session.server->display(), probed, output.writeEnd());
    const auto shown = output.waitFor("widgets-shown");
    EXPECT_EQ(shown, "widgets-shown " + std::to_string(count) + " on xcb");
    return host;
}

} // namespace

// A session that starts many programs at login, again and again, nobody moving a widget. The host must
// never write a place that it saw a widget pass through while openbox framed it (that was (0,0), in about
// one start in eight), nor the spot where it shows a widget whose stored place lies where no screen is.
TEST(HostUnderAWindowManager, NoStartWritesAPlaceOnTheScreenOrWhereNoScreenIs)
{
    XSession session("1400x1000x24");
    if (!session.skipped.empty() || !session.startOpenbox()) {
        GTEST_SKIP() << session.skipped;
    }
    NotificationSession notifications;
    if (notifications.address().empty()) {
        GTEST_SKIP() << "no session bus with a notification server could be started (dbus-daemon)";
    }
    const fs::path file = placementsFile(session.home.path());
    PlacementStore(platform::UserDefaults(file)).save({onTheScreen, whereNoScreenIs});
    const FileState stored = stateOf(file);
    const BusyLoops busy;

    for (int start = 0; start < 20; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        LineReader output;
        const auto host = startShown(session, {{"DBUS_SESSION_BUS_ADDRESS", notifications.address()}}, output, 2);
        ASSERT_TRUE(host->started());
        // Both are shown whole: one where it was placed, the other brought onto the screen.
        EXPECT_TRUE(shownAt(session.connection.get(), {QRect(500, 300, 364, 170), QRect(1230, 384, 170, 170)}));
        EXPECT_EQ(stateOf(file), stored) << "the placements were written while the host ran";
        ASSERT_TRUE(host->signal(SIGTERM));
        ASSERT_EQ(host->wait(60000), "exit 0");
        ASSERT_EQ(stateOf(file), stored) << "the placements were written at the end";
    }
}

// A widget is moved by one device pixel at 150 %: from 1001 to 1002, which are 667 and 668 in Qt's units.
// The move is kept, on a bare X server (another program moves it) as under openbox (the window manager takes
// the request, moves the frame and tells the host).
TEST(HostUnderAWindowManager, AMoveOfOneDevicePixelIsKeptAtAFractionalScale)
{
    for (const bool windowManager : {false, true}) {
        SCOPED_TRACE(windowManager ? "under openbox" : "without a window manager");
        XSession session("1400x1000x24");
        if (!session.skipped.empty() || (windowManager && !session.startOpenbox())) {
            GTEST_SKIP() << session.skipped;
        }
        const fs::path file = placementsFile(session.home.path());
        Placement placement = whereNoScreenIs;
        placement.position = {667, 400};
        PlacementStore(platform::UserDefaults(file)).save({placement});

        LineReader output;
        const auto host = startShown(session, {{"QT_SCALE_FACTOR", "1.5"}}, output, 1);
        ASSERT_TRUE(host->started());
        xcb_connection_t* connection = session.connection.get();
        if (windowManager) {
            ASSERT_TRUE(shownAt(connection, {QRect(1001, 600, 255, 255)}));
        }
        const std::vector<xcb_window_t> windows =
            windowManager ? managedWindows(connection) : std::vector<xcb_window_t> {nextMappedWindow(connection).value_or(0)};
        ASSERT_EQ(windows.size(), 1u);
        const xcb_window_t window = windows.front();
        ASSERT_EQ(screenPositionOf(connection, window), QPoint(1001, 600));
        const QPoint target(1002, 600);
        const std::uint32_t position[] = {1002, 600};
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        xcb_flush(connection);
        ASSERT_TRUE(waitUntil(connection, [&] { return screenPositionOf(connection, window) == target; }));
        ASSERT_TRUE(host->signal(SIGTERM));
        ASSERT_EQ(host->wait(60000), "exit 0");
        const auto placed = placementsIn(file);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed.front().position, QPoint(668, 400));
    }
}

// A monitor goes away: openbox moves the widget that was on it onto the screen that is left, and that is no
// place the user chose. The stored place stays, and the widget goes back there when the monitor returns.
TEST(HostUnderAWindowManager, AWidgetMovedOffAScreenThatWentAwayGoesBackWhenItReturns)
{
    XSession session("2800x1000x24");
    if (!session.skipped.empty()) {
        GTEST_SKIP() << session.skipped;
    }
    xcb_connection_t* connection = session.connection.get();
    const QRect left(0, 0, 1400, 1000);
    const QRect right(1400, 0, 1400, 1000);
    const std::uint32_t screenOutput = randr_monitors::firstOutput(connection);
    ASSERT_NE(screenOutput, 0u);
    ASSERT_TRUE(randr_monitors::setMonitorArea(connection, "left", left, screenOutput));
    ASSERT_TRUE(randr_monitors::setMonitorArea(connection, "right", right));
    if (!session.startOpenbox()) {
        GTEST_SKIP() << session.skipped;
    }
    const fs::path file = placementsFile(session.home.path());
    Placement placement = whereNoScreenIs;
    placement.position = {1500, 100};
    PlacementStore(platform::UserDefaults(file)).save({placement});
    const FileState stored = stateOf(file);

    LineReader output;
    const auto host = startShown(session, {}, output, 1);
    ASSERT_TRUE(host->started());
    ASSERT_TRUE(shownAt(connection, {QRect(1500, 100, 170, 170)}));
    const xcb_window_t window = managedWindows(connection).front();
    const auto shownOn = [&](const QRect& screen) {
        const auto position = screenPositionOf(connection, window);
        return position && screen.contains(QRect(*position, QSize(170, 170)));
    };

    ASSERT_TRUE(randr_monitors::removeMonitor(connection, "right"));
    ASSERT_TRUE(waitUntil(connection, [&] { return shownOn(left); })) << "the widget stayed where no screen is";
    ASSERT_TRUE(randr_monitors::setMonitorArea(connection, "right", right));
    EXPECT_TRUE(shownAt(connection, {QRect(1500, 100, 170, 170)})) << "the widget did not go back to its screen";
    ASSERT_TRUE(host->signal(SIGTERM));
    ASSERT_EQ(host->wait(60000), "exit 0");
    EXPECT_EQ(stateOf(file), stored);
}

// Debian's default desktop starts a Wayland session, where a program can neither place its windows nor learn
// where they are: the compositor shows the widgets where it likes, and the places stay stored for a session
// that lets the host place them. With XWayland beside it the host runs on X11, where it can; that compositor's
// X11 window manager places new windows itself, which is no move either.
TEST(HostInAWaylandSession, KeepsEveryStoredPlaceWithAndWithoutX11)
{
    for (const bool xwayland : {false, true}) {
        SCOPED_TRACE(xwayland ? "with XWayland" : "without X11");
        storage_test::TemporaryFolder home;
        const fs::path file = placementsFile(home.path());
        const Weston weston(home.path() / "runtime", "orvessa-wayland", xwayland);
        if (!weston.installed()) {
            GTEST_SKIP() << "weston is not installed (scripts/deps.sh installs it)";
        }
        if (!weston.up()) {
            GTEST_SKIP() << "weston did not come up:\n" << const_cast<Weston&>(weston).log();
        }
        Placement small = whereNoScreenIs;
        small.position = {40, 60};
        PlacementStore(platform::UserDefaults(file)).save({onTheScreen, small});
        const FileState stored = stateOf(file);

        LineReader output;
        // As the session sets it; the host chooses its platform.
        const auto host = startHost(home.path(), "", weston.display(),
                                    {{"WAYLAND_DISPLAY", weston.socketName()},
                                     {"XDG_SESSION_TYPE", "wayland"},
                                     {"ORVESSA_WIDGET_HOST_PROBE", "1"}},
                                    output.writeEnd());
        ASSERT_TRUE(host->started());
        EXPECT_EQ(output.waitFor("widgets-shown"),
                  std::string("widgets-shown 2 on ") + (xwayland ? "xcb" : "wayland"));
        EXPECT_EQ(stateOf(file), stored) << "the placements were written while the host ran";
        ASSERT_TRUE(host->signal(SIGTERM));
        ASSERT_EQ(host->wait(60000), "exit 0");
        EXPECT_EQ(stateOf(file), stored) << "the placements were written at the end";
    }
}

// A Wayland session whose DISPLAY names an X server that is gone (XWayland ended, a stale variable): the
// host runs on Wayland, and the user's log holds no error about an X11 it never needed.
TEST(HostInAWaylandSession, RunsOnWaylandWithoutAnErrorWhereItsXDisplayDoesNotAnswer)
{
    storage_test::TemporaryFolder home;
    const fs::path file = placementsFile(home.path());
    const Weston weston(home.path() / "runtime", "orvessa-wayland", false);
    if (!weston.installed()) {
        GTEST_SKIP() << "weston is not installed (scripts/deps.sh installs it)";
    }
    if (!weston.up()) {
        GTEST_SKIP() << "weston did not come up:\n" << const_cast<Weston&>(weston).log();
    }
    // A display number that no X server of this machine holds (none has its lock file or its socket).
    std::string deadDisplay;
    for (int number = 300; deadDisplay.empty() && number < 1000; ++number) {
        const std::string n = std::to_string(number);
        if (!fs::exists("/tmp/.X" + n + "-lock") && !fs::exists("/tmp/.X11-unix/X" + n)) {
            deadDisplay = ":" + n;
        }
    }
    ASSERT_FALSE(deadDisplay.empty());
    PlacementStore(platform::UserDefaults(file)).save({onTheScreen});

    LineReader output;
    LineReader errors;
    const auto host = startHost(home.path(), "", deadDisplay,
                                {{"WAYLAND_DISPLAY", weston.socketName()},
                                 {"XDG_SESSION_TYPE", "wayland"},
                                 {"ORVESSA_WIDGET_HOST_PROBE", "1"}},
                                output.writeEnd(), errors.writeEnd());
    errors.closeWriteEnd();
    ASSERT_TRUE(host->started());
    EXPECT_EQ(output.waitFor("widgets-shown"), "widgets-shown 1 on wayland");
    ASSERT_TRUE(host->signal(SIGTERM));
    ASSERT_EQ(host->wait(60000), "exit 0");
    // All it wrote, up to its end.
    EXPECT_FALSE(errors.waitFor("\n"));
    EXPECT_EQ(errors.lines().find("could not connect to display"), std::string::npos) << errors.lines();
    EXPECT_EQ(errors.lines().find("Could not load the Qt platform plugin"), std::string::npos) << errors.lines();
}
