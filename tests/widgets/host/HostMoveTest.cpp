// The host program under the window managers people use (none, openbox, GNOME's own mutter and metacity,
// which moves windows as mutter does), on a desktop of two monitors. Every move the user makes is kept where
// it ends: a drag that passes an edge of the desktop on its way, a move through the window manager of a
// widget that is shown pushed onto the screen, and one made while the widget's monitor is gone. Nothing else
// writes the placements: not the start, not a monitor that goes and comes back.

#include "tests/platform/storage/TemporaryFolder.hpp"
#include "tests/widgets/host/DesktopSession.hpp"
#include "tests/widgets/host/HostProgramSupport.hpp"
#include "tests/widgets/host/RandrMonitors.hpp"
#include "widgets/host/PlacementStore.hpp"

#include <gtest/gtest.h>

#include <xcb/xtest.h>

#include <sys/inotify.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace host_program;
using namespace desktop_session;
using WidgetHost::Placement;
using WidgetHost::PlacementStore;
using WidgetKit::WidgetFamily;

namespace {

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

const QRect leftMonitor(0, 0, 1400, 1000);
const QRect rightMonitor(1400, 0, 1400, 1000);
const QSize medium(364, 170);
const QSize small(170, 170);

Placement placed(const char* id, WidgetFamily family, QPoint position)
{
    return {id, "Orvessa.Schedule", family, position};
}

// The widgets, by what each one is for.
const Placement dragged = placed("11111111-2D3F-4A5B-8C6D-7E8F9A0B1C2D", WidgetFamily::systemMedium, {500, 300});
// Hangs past the desktop's right edge: shown pushed onto the right monitor, at (2630,600).
const Placement pushed = placed("22222222-2D3F-4A5B-8C6D-7E8F9A0B1C2D", WidgetFamily::systemSmall, {2700, 600});
// On the right monitor: one the user moves while that monitor is gone, one nobody moves.
const Placement movedMeanwhile = placed("33333333-2D3F-4A5B-8C6D-7E8F9A0B1C2D", WidgetFamily::systemSmall, {1600, 100});
const Placement leftAlone = placed("44444444-2D3F-4A5B-8C6D-7E8F9A0B1C2D", WidgetFamily::systemSmall, {2200, 300});

std::vector<std::uint8_t> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name)
{
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, XCB_ATOM_ANY, 0, 256), nullptr),
        &std::free);
    if (!reply || reply->type == XCB_ATOM_NONE) {
        return {};
    }
    const auto* bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    return {bytes, bytes + xcb_get_property_value_length(reply.get())};
}

// Where `window` is on the screen, wherever it hangs (device pixels).
std::optional<QPoint> onScreen(xcb_connection_t* connection, xcb_window_t window)
{
    const Owned<xcb_translate_coordinates_reply_t> onRoot(
        xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, randr_monitors::rootOf(connection), 0, 0),
            nullptr),
        &std::free);
    return onRoot ? std::optional<QPoint>(QPoint(onRoot->dst_x, onRoot->dst_y)) : std::nullopt;
}

bool viewable(xcb_connection_t* connection, xcb_window_t window)
{
    const Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
        &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The host's widget windows that are shown, wherever a window manager hangs them: the top-level windows of
// its class, and those one level down in a frame.
std::vector<xcb_window_t> widgetWindows(xcb_connection_t* connection)
{
    static const std::string hostClass = "orvessa-widget-host";
    std::vector<xcb_window_t> found;
    const std::function<void(xcb_window_t, int)> visit = [&](xcb_window_t parent, int depth) {
        const Owned<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr), &std::free);
        if (!tree) {
            return;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const std::vector<std::uint8_t> windowClass = property(connection, children[i], XCB_ATOM_WM_CLASS);
            const std::string instance(windowClass.begin(), std::find(windowClass.begin(), windowClass.end(), 0));
            if (instance == hostClass && viewable(connection, children[i])) {
                const auto geometry = geometryOf(connection, children[i]);
                if (geometry && (geometry->size() == medium || geometry->size() == small)) {
                    found.push_back(children[i]);
                }
            } else if (depth == 0) {
                visit(children[i], 1);
            }
        }
    };
    visit(randr_monitors::rootOf(connection), 0);
    return found;
}

// Where the placements in `file` put the widget `id`; none when they do not hold it.
std::optional<QPoint> placedIn(const fs::path& file, const QString& id)
{
    for (const Placement& placement : placementsIn(file)) {
        if (placement.id == id) {
            return placement.position;
        }
    }
    return std::nullopt;
}

// Waits for a state that the X server's windows or the placements file reach: asks `holds` again at every
// event of `connection`, at every write into the folder of `file`, and at least every tenth of a second;
// false after 30 seconds.
class Changes {
public:
    Changes(xcb_connection_t* connection, const fs::path& file)
        : connection_(connection), watch_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        ::inotify_add_watch(watch_, file.parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~Changes() { ::close(watch_); }
    Changes(const Changes&) = delete;
    Changes& operator=(const Changes&) = delete;

    bool until(const std::function<bool()>& holds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!holds()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(connection_)) {
                return false;
            }
            // Also asked again every tenth of a second: an event that XCB read off the connection while
            // answering a question of `holds` no longer wakes the poll.
            pollfd entries[] {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {watch_, POLLIN, 0}};
            ::poll(entries, 2, static_cast<int>(std::min<long long>(left.count(), 100)));
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                std::free(event);
            }
            char events[4096];
            while (::read(watch_, events, sizeof events) > 0) {
            }
        }
        return true;
    }

private:
    xcb_connection_t* connection_;
    int watch_;
};

// The pointer, as a user moves it (through the server's XTEST extension).
class Pointer {
public:
    explicit Pointer(xcb_connection_t* connection) : connection_(connection) {}

    void moveTo(QPoint point) { send(XCB_MOTION_NOTIFY, 0, point); }
    void press() { send(XCB_BUTTON_PRESS, 1, {}); }
    void release() { send(XCB_BUTTON_RELEASE, 1, {}); }

private:
    void send(std::uint8_t type, std::uint8_t detail, QPoint point)
    {
        xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, randr_monitors::rootOf(connection_),
                            std::int16_t(point.x()), std::int16_t(point.y()), 0);
        // Answered once the server has taken the input.
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_;
};

// A window manager of the desktops people use on `display`, with a session bus of its own (GNOME's ask for
// one) and none of the machine's user's settings. It manages the screen once it names itself on the root
// window, which `watching` (told of the root's property changes) sees.
class WindowManager {
public:
    WindowManager(const std::string& name, const std::string& display, const fs::path& home, xcb_connection_t* watching)
        : program_("dbus-run-session", arguments(name),
                   {{"DISPLAY", display},
                    {"HOME", home.string()},
                    {"XDG_CONFIG_HOME", (home / "config").string()},
                    {"XDG_DATA_HOME", (home / "data").string()},
                    {"XDG_CACHE_HOME", (home / "cache").string()},
                    {"XDG_RUNTIME_DIR", (home / "runtime").string()},
                    {"DBUS_SESSION_BUS_ADDRESS", ""},
                    {"GSETTINGS_BACKEND", "memory"},
                    {"NO_AT_BRIDGE", "1"},
                    {"GTK_A11Y", "none"}})
    {
        installed_ = !programInPath(name).empty() && program_.installed();
        if (!installed_ || !program_.started()) {
            return;
        }
        const xcb_atom_t check = randr_monitors::atom(watching, "_NET_SUPPORTING_WM_CHECK");
        const xcb_window_t root = randr_monitors::rootOf(watching);
        managing_ = waitUntil(watching, [&] {
            const std::vector<std::uint8_t> named = property(watching, root, check);
            return named.size() == 4 && property(watching, *reinterpret_cast<const xcb_window_t*>(named.data()), check) == named;
        });
    }

    bool installed() const { return installed_; }
    bool managing() const { return managing_; }
    std::string log() { return program_.lines().lines(); }

private:
    static std::vector<std::string> arguments(const std::string& name)
    {
        std::vector<std::string> arguments {"--", name, "--sm-disable"};
        if (name == "mutter") {
            arguments.push_back("--x11");
        }
        return arguments;
    }

    Program program_;
    bool installed_ = false;
    bool managing_ = false;
};

// Waits until nobody holds the pointer (a window manager ends a drag some time after the button is up); false
// after 30 seconds.
bool pointerIsFree(xcb_connection_t* connection)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const xcb_window_t root = randr_monitors::rootOf(connection);
    for (;;) {
        const Owned<xcb_grab_pointer_reply_t> reply(
            xcb_grab_pointer_reply(connection,
                                   xcb_grab_pointer(connection, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                                    XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                                   nullptr),
            &std::free);
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
            xcb_flush(connection);
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // Asked again at the next event of the screen, or soon.
        pollfd entry {xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&entry, 1, 50);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            std::free(event);
        }
    }
}

// Drags `window` with the pointer from `grab` (a point on it) through `path`, as a user does: once the drag
// has started, each step waits until the window has moved.
testing::AssertionResult drag(xcb_connection_t* connection, Pointer& pointer, xcb_window_t window, QPoint grab,
                              const std::vector<QPoint>& path)
{
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    if (!pointerIsFree(connection)) {
        return testing::AssertionFailure() << "the window manager kept the pointer after the last drag";
    }
    pointer.moveTo(grab);
    pointer.press();
    // The first step hands the drag to the window manager, which may take the pointer only after it: the
    // pointer is nudged on until the window follows (without a window manager, the host moves it at once).
    // Moves the pointer to `point` until the window follows: the window manager may take the pointer only
    // after the first step (without one, the host moves the window at once), and under load it may miss a
    // motion or hold the window at an edge for a moment, so the pointer is nudged on meanwhile.
    const auto follow = [&](QPoint point) {
        const QPoint from = onScreen(connection, window).value_or(QPoint());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int nudge = 0; onScreen(connection, window) == from; ++nudge) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            pointer.moveTo(point + QPoint(nudge % 2, 0));
            pollfd entry {xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&entry, 1, 100);
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                std::free(event);
            }
        }
        return true;
    };
    if (!follow(grab + QPoint(20, 20))) {
        pointer.release();
        return testing::AssertionFailure() << "the drag did not start";
    }
    for (const QPoint& step : path) {
        if (!follow(step)) {
            pointer.release();
            return testing::AssertionFailure() << "the window did not follow the pointer to (" << step.x() << ","
                                               << step.y() << ")";
        }
    }
    pointer.release();
    return testing::AssertionSuccess();
}

// Where the placements file puts each widget, for the tests' messages.
std::string placementsText(const fs::path& file)
{
    std::string text;
    for (const Placement& placement : placementsIn(file)) {
        text += " " + placement.id.left(8).toStdString() + " (" + std::to_string(placement.position.x()) + ","
                + std::to_string(placement.position.y()) + ")";
    }
    return text;
}

class HostMoves : public testing::TestWithParam<std::string> {};

TEST_P(HostMoves, EveryMoveOfTheUsersIsKeptAndNothingElseIsWritten)
{
    storage_test::TemporaryFolder home;
    PrivateXServer server(home.path() / "xvfb.log", "2800x1000x24");
    if (!server.installed() || server.display().empty()) {
        GTEST_SKIP() << "Xvfb did not come up (scripts/deps.sh installs it):\n" << server.log();
    }
    XConnection connection = watchingConnection(server.display());
    ASSERT_TRUE(connection);
    xcb_connection_t* x = connection.get();
    const std::uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x, randr_monitors::rootOf(x), XCB_CW_EVENT_MASK, &rootEvents);
    const std::uint32_t screenOutput = randr_monitors::firstOutput(x);
    ASSERT_NE(screenOutput, 0u);
    ASSERT_TRUE(randr_monitors::setMonitorArea(x, "left", leftMonitor, screenOutput));
    ASSERT_TRUE(randr_monitors::setMonitorArea(x, "right", rightMonitor));

    std::optional<WindowManager> windowManager;
    if (GetParam() != "none") {
        windowManager.emplace(GetParam(), server.display(), home.path(), x);
        if (!windowManager->installed()) {
            GTEST_SKIP() << GetParam() << " is not installed (scripts/deps.sh installs it)";
        }
        ASSERT_TRUE(windowManager->managing()) << GetParam() << " did not take the screen:\n" << windowManager->log();
    }

    const fs::path file = placementsFile(home.path());
    PlacementStore(platform::UserDefaults(file)).save({dragged, pushed, movedMeanwhile, leftAlone});
    FileState stored = stateOf(file);
    Changes changes(x, file);

    LineReader output;
    const auto host =
        startHost(home.path(), "xcb", server.display(), {{"ORVESSA_WIDGET_HOST_PROBE", "1"}}, output.writeEnd());
    ASSERT_EQ(output.waitFor("widgets-shown"), "widgets-shown 4 on xcb");
    // Each widget's window, found where the host shows it: whole, the one past the edge pushed in.
    const std::map<QString, QPoint> shownAtStart {{dragged.id, {500, 300}},
                                                   {pushed.id, {2630, 600}},
                                                   {movedMeanwhile.id, {1600, 100}},
                                                   {leftAlone.id, {2200, 300}}};
    std::map<QString, xcb_window_t> windows;
    ASSERT_TRUE(changes.until([&] {
        windows.clear();
        for (const xcb_window_t window : widgetWindows(x)) {
            for (const auto& [id, position] : shownAtStart) {
                if (onScreen(x, window) == position) {
                    windows[id] = window;
                }
            }
        }
        return windows.size() == shownAtStart.size();
    })) << "the widgets are not shown where they were placed";
    const auto shownAt = [&](const QString& id) { return onScreen(x, windows.at(id)).value_or(QPoint()); };
    // Each stays where it is shown, or is stored where the window is shown now, as the case asks.
    const auto keptWhereShown = [&](const std::vector<QString>& ids) {
        return changes.until([&] {
            return std::all_of(ids.begin(), ids.end(), [&](const QString& id) { return placedIn(file, id) == shownAt(id); });
        });
    };
    EXPECT_EQ(stateOf(file), stored) << "the start wrote the placements";

    {
        SCOPED_TRACE("dragged past each edge of the desktop and back");
        Pointer pointer(x);
        struct Drag {
            const char* edge;
            std::vector<QPoint> path; // where the pointer goes, from a point on the widget near its corner
        };
        const std::vector<Drag> drags {
            {"left", {{400, 380}, {200, 380}, {40, 380}, {200, 400}, {450, 420}, {560, 420}}},
            {"top", {{560, 300}, {560, 150}, {560, 20}, {560, 200}, {520, 420}, {530, 440}}},
            {"bottom", {{530, 600}, {530, 800}, {530, 990}, {530, 800}, {500, 520}, {490, 500}}},
            {"right", {{900, 500}, {1600, 500}, {2400, 500}, {2790, 500}, {2000, 500}, {900, 480}, {620, 460}}},
        };
        for (const Drag& each : drags) {
            SCOPED_TRACE(std::string("past the ") + each.edge + " edge");
            const QPoint before = shownAt(dragged.id);
            ASSERT_TRUE(drag(x, pointer, windows.at(dragged.id), before + QPoint(100, 80), each.path));
            EXPECT_TRUE(keptWhereShown({dragged.id}))
                << "dropped at (" << shownAt(dragged.id).x() << "," << shownAt(dragged.id).y()
                << "), the placements are" << placementsText(file);
            EXPECT_NE(shownAt(dragged.id), before);
        }
    }
    const QPoint dropped = shownAt(dragged.id);

    {
        SCOPED_TRACE("a widget shown pushed onto the screen, moved through the window manager");
        const std::uint32_t position[] = {2000, 700};
        xcb_configure_window(x, windows.at(pushed.id), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        ASSERT_TRUE(changes.until([&] { return shownAt(pushed.id) == QPoint(2000, 700); }));
        EXPECT_TRUE(keptWhereShown({pushed.id, dragged.id})) << "the placements are" << placementsText(file);
    }

    {
        SCOPED_TRACE("the right monitor goes, and the user moves a widget that was on it");
        stored = stateOf(file);
        ASSERT_TRUE(randr_monitors::removeMonitor(x, "right"));
        // The host shows each on the nearest spot of the monitor that is left, whatever the window manager
        // did with it first; the user moves one once the host has.
        ASSERT_EQ(output.waitFor("widgets-placed"), "widgets-placed 4");
        ASSERT_TRUE(changes.until([&] {
            return shownAt(pushed.id) == QPoint(1230, 700) && shownAt(movedMeanwhile.id) == QPoint(1230, 100)
                   && shownAt(leftAlone.id) == QPoint(1230, 300);
        })) << "the widgets are not shown whole on the monitor that is left";
        EXPECT_EQ(stateOf(file), stored) << "bringing the widgets onto the screen that is left wrote" << placementsText(file);
        const std::uint32_t position[] = {300, 600};
        xcb_configure_window(x, windows.at(movedMeanwhile.id), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        ASSERT_TRUE(changes.until([&] { return shownAt(movedMeanwhile.id) == QPoint(300, 600); }));
        EXPECT_TRUE(keptWhereShown({movedMeanwhile.id})) << "the placements are" << placementsText(file);
        EXPECT_EQ(placedIn(file, pushed.id), QPoint(2000, 700));
        EXPECT_EQ(placedIn(file, leftAlone.id), leftAlone.position);
    }

    {
        SCOPED_TRACE("the right monitor comes back");
        stored = stateOf(file);
        ASSERT_TRUE(randr_monitors::setMonitorArea(x, "right", rightMonitor));
        ASSERT_EQ(output.waitFor("widgets-placed"), "widgets-placed 4");
        EXPECT_TRUE(changes.until([&] {
            return shownAt(pushed.id) == QPoint(2000, 700) && shownAt(leftAlone.id) == leftAlone.position;
        })) << "the widgets did not go back to their monitor";
        EXPECT_EQ(shownAt(movedMeanwhile.id), QPoint(300, 600)) << "the widget the user moved did not stay there";
        EXPECT_EQ(shownAt(dragged.id), dropped);
    }

    ASSERT_TRUE(host->signal(SIGTERM));
    ASSERT_EQ(host->wait(60000), "exit 0");
    EXPECT_EQ(stateOf(file), stored) << "the monitor's return or the end wrote" << placementsText(file);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, HostMoves, testing::Values("none", "openbox", "metacity", "mutter"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
