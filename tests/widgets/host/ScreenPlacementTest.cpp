// Where a widget is shown, worked out from the screens alone: what the X server says (device pixels from
// the root window's corner) in Qt's units at whole and fractional scales and on screens with origins of
// their own, a placement where no screen is now brought whole onto the nearest one, and a widget flush with
// a screen's edge kept there at every scale.

#include "widgets/host/ScreenPlacement.hpp"

#include <gtest/gtest.h>

#include <QMargins>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using WidgetHost::fromDevicePixels;
using WidgetHost::onScreenPosition;
using WidgetHost::toDevicePixels;
using WidgetHost::ScreenArea;
using WidgetHost::WholeArea;
using WidgetHost::wholeAreas;

namespace {

// A rectangle of device pixels on a screen whose corner is `origin`, in Qt's units as Qt maps it: its corner
// as a point, its size on its own, each divided by the ratio and rounded.
QRect inUnits(const QRect& devicePixels, QPoint origin, double ratio)
{
    return {(devicePixels.topLeft() - origin) / ratio + origin, devicePixels.size() / ratio};
}

// A screen of `size` device pixels at `origin` (where Qt keeps it in both units), its desktop's `panels`
// (device pixels) along its edges, as Qt gives it at `ratio`.
ScreenArea screen(QPoint origin, QSize size, double ratio, QMargins panels = {})
{
    const QRect device(origin, size);
    const QRect available = device - panels;
    return {inUnits(device, origin, ratio), inUnits(available, origin, ratio), ratio, device, available};
}

struct DeviceCase {
    std::string name;
    std::vector<ScreenArea> screens;
    std::size_t own;
    QPoint devicePixels;
    QPoint expected;
};

void PrintTo(const DeviceCase& c, std::ostream* out) { *out << c.name; }

class DevicePixels : public testing::TestWithParam<DeviceCase> {};

TEST_P(DevicePixels, AreMappedAsQtMapsThem)
{
    const DeviceCase& c = GetParam();
    EXPECT_EQ(fromDevicePixels(c.devicePixels, c.screens, c.own), c.expected);
}

// A 1400×1000 device-pixel screen at 1, 2 and 1.5; beside it a second one of the same size, whose device
// origin (1400,0) is also its origin in Qt's units; one to the left of the primary at negative numbers.
const ScreenArea whole = screen({0, 0}, {1400, 1000}, 1.0);
const ScreenArea left2 = screen({0, 0}, {1400, 1000}, 2.0);
const ScreenArea right2 = screen({1400, 0}, {1400, 1000}, 2.0);
const ScreenArea left15 = screen({0, 0}, {1400, 1000}, 1.5);
const ScreenArea right15 = screen({1400, 0}, {1400, 1000}, 1.5);
const ScreenArea before2 = screen({-1400, 0}, {1400, 1000}, 2.0);

INSTANTIATE_TEST_SUITE_P(
    Screens, DevicePixels,
    testing::Values(DeviceCase {"unscaled", {whole}, 0, {600, 400}, {600, 400}},
                    DeviceCase {"twice", {left2}, 0, {600, 400}, {300, 200}},
                    DeviceCase {"twiceWhereTheDriftBegan", {left2}, 0, {1010, 48}, {505, 24}},
                    DeviceCase {"oneAndAHalf", {left15}, 0, {600, 402}, {400, 268}},
                    DeviceCase {"oneAndAHalfRoundsToTheNearestUnit", {left15}, 0, {601, 401}, {401, 267}},
                    DeviceCase {"secondScreenTwice", {left2, right2}, 0, {1600, 100}, {1500, 50}},
                    DeviceCase {"secondScreenOneAndAHalf", {left15, right15}, 0, {1550, 150}, {1500, 100}},
                    DeviceCase {"firstOfTwoScreens", {left15, right15}, 1, {150, 300}, {100, 200}},
                    DeviceCase {"screenAtNegativeNumbers", {left2, before2}, 0, {-1000, 100}, {-1200, 50}},
                    DeviceCase {"offEveryScreenOnTheWindowsOwn", {left2, right2}, 1, {-300, -100}, {550, -50}},
                    DeviceCase {"noScreens", {}, 0, {600, 400}, {600, 400}}),
    [](const testing::TestParamInfo<DeviceCase>& info) { return info.param.name; });

// Where a window shows whole: the whole available area, in both units, at a fractional ratio too (1000
// device pixels at 1.5 are 667 units, which reach half a device pixel past them).
TEST(WholeAreas, AreTheAvailableAreasInBothUnits)
{
    const ScreenArea panelled {QRect(0, 0, 933, 667), QRect(0, 20, 933, 647), 1.5, QRect(0, 0, 1400, 1000),
                               QRect(0, 30, 1400, 970)};
    EXPECT_EQ(wholeAreas({whole, panelled, right15}),
              (std::vector<WholeArea> {{QRect(0, 0, 1400, 1000), QRect(0, 0, 1400, 1000), {0, 0}, 1.0},
                                       {QRect(0, 20, 933, 647), QRect(0, 30, 1400, 970), {0, 0}, 1.5},
                                       {QRect(1400, 0, 933, 667), QRect(1400, 0, 1400, 1000), {1400, 0}, 1.5}}));
    EXPECT_TRUE(wholeAreas({}).empty());
}

// A window Qt shows at a position is found back at that position from the server's device pixels, at every
// ratio: the host knows by this that a widget has reached the place it put it.
TEST_P(DevicePixels, ComeBackToTheSameUnits)
{
    const DeviceCase& c = GetParam();
    EXPECT_EQ(fromDevicePixels(toDevicePixels(c.expected, c.screens, c.own), c.screens, c.own), c.expected);
}

// Qt's mapping of the device pixels of a screen that went away (2543 was 2162 units on the right screen).
TEST(DevicePixelsOfAScreenThatWentAway, AreMappedOnTheScreenThatIsLeft)
{
    EXPECT_EQ(fromDevicePixels({2543, 576}, {left15}), QPoint(1695, 384));
}

struct PlacementCase {
    std::string name;
    std::vector<WholeArea> available;
    QRect window;
    QPoint expected;
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class Placements : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placements, AreShownWholeOnAScreen)
{
    const PlacementCase& c = GetParam();
    EXPECT_EQ(onScreenPosition(c.window, c.available), c.expected);
}

// An area of an unscaled screen.
WholeArea unscaled(const QRect& area)
{
    return {area, area, {0, 0}, 1.0};
}

// A 1400×1000 screen with a 32-unit panel at its top; the small widget is 170×170.
const WholeArea belowPanel = unscaled({0, 32, 1400, 968});
const WholeArea leftScreen = unscaled({0, 0, 1400, 1000});
const WholeArea rightScreen = unscaled({1400, 0, 1400, 1000});
QRect small(int x, int y) { return {x, y, 170, 170}; }
// The same screen at 1.5: 933×667 units.
const std::vector<WholeArea> oneAndAHalf = wholeAreas({left15});

INSTANTIATE_TEST_SUITE_P(
    Screens, Placements,
    testing::Values(PlacementCase {"onTheScreenStays", {belowPanel}, small(30, 40), {30, 40}},
                    PlacementCase {"whereTheDriftLeftIt", {belowPanel}, small(8080, 384), {1230, 384}},
                    PlacementCase {"farAboveAndLeft", {belowPanel}, small(-3000, -2000), {0, 32}},
                    PlacementCase {"farBelowAndRight", {belowPanel}, small(5000, 5000), {1230, 830}},
                    PlacementCase {"partlyOffTheEdge", {belowPanel}, small(1300, 100), {1230, 100}},
                    PlacementCase {"partlyUnderThePanel", {belowPanel}, small(100, 10), {100, 32}},
                    PlacementCase {"acrossTwoScreensStays", {leftScreen, rightScreen}, small(1350, 100), {1350, 100}},
                    PlacementCase {"onAScreenThatWentAway", {leftScreen}, small(2000, 300), {1230, 300}},
                    PlacementCase {"ontoTheScreenItOverlapsMost",
                                   {unscaled({0, 0, 700, 500}), unscaled({1400, 0, 700, 500})},
                                   small(600, 100),
                                   {530, 100}},
                    PlacementCase {"inTheGapOntoTheNearestScreen",
                                   {unscaled({0, 0, 700, 500}), unscaled({1400, 0, 700, 500})},
                                   small(1000, 100),
                                   {1400, 100}},
                    PlacementCase {"largerThanTheScreenKeepsItsCornerOnIt", {unscaled({0, 0, 100, 100})},
                                   small(50, 50), {0, 0}},
                    // 763 + 170 units end at 933, the screen's last; 1144.5 device pixels are 1145, and the
                    // 255 device pixels of the widget end at 1400. Down, 497 + 170 end at 667: 745.5 rounds to
                    // 746, a device pixel past 1000, where 496 would stop one short.
                    PlacementCase {"flushAtOneAndAHalfStays", oneAndAHalf, small(763, 497), {763, 497}},
                    // One unit past: back to 763, flush; down, 496 ends at the 999th device pixel.
                    PlacementCase {"aUnitPastAtOneAndAHalf", oneAndAHalf, small(764, 498), {763, 496}},
                    PlacementCase {"farPastAtOneAndAHalf", oneAndAHalf, small(5000, 5000), {763, 496}},
                    PlacementCase {"noScreens", {}, small(8080, 384), {8080, 384}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

// A widget at the right and bottom edges of a screen, at whole and fractional scales, on screens of odd and
// even sizes, with panels, and beside another screen. The test maps units to device pixels as Qt does
// (each number multiplied by the ratio and rounded).
struct Layout {
    std::string name;
    struct Screen {
        QPoint origin;
        QSize size; // device pixels
        QMargins panels;
    };
    std::vector<Screen> screens;
    std::size_t on; // the screen the widget is put on
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

class AtTheEdge : public testing::TestWithParam<std::tuple<double, Layout>> {
protected:
    double ratio() const { return std::get<0>(GetParam()); }
    const Layout& layout() const { return std::get<1>(GetParam()); }
    std::vector<ScreenArea> screens() const
    {
        std::vector<ScreenArea> screens;
        for (const Layout::Screen& each : layout().screens) {
            screens.push_back(screen(each.origin, each.size, ratio(), each.panels));
        }
        return screens;
    }
    const ScreenArea& on(const std::vector<ScreenArea>& screens) const { return screens[layout().on]; }

    // Where Qt shows a window at `window` on `screen`, in device pixels.
    static QRect shown(const QRect& window, const ScreenArea& screen)
    {
        const QPoint origin = screen.geometry.topLeft();
        const double ratio = screen.devicePixelRatio;
        return {(window.topLeft() - origin) * ratio + origin, window.size() * ratio};
    }
};

// The widgets: small and medium.
const QSize widgetSizes[] = {{170, 170}, {364, 170}};

// Put flush with the right and bottom edges of the available area in Qt's units, or where its last device
// pixel is the screen's last one, a widget is shown exactly there.
TEST_P(AtTheEdge, AWidgetFlushWithTheEdgeIsShownThere)
{
    const std::vector<ScreenArea> all = screens();
    const ScreenArea& screen = on(all);
    const QRect units = screen.availableGeometry;
    const QRect device = screen.deviceAvailableGeometry;
    for (const QSize size : widgetSizes) {
        SCOPED_TRACE(std::to_string(size.width()) + " units wide");
        const QRect flush(QPoint(units.right() + 1 - size.width(), units.bottom() + 1 - size.height()), size);
        EXPECT_EQ(onScreenPosition(flush, wholeAreas(all)), flush.topLeft());
        // The units, if any, whose device pixels end on the screen's last.
        for (int dx = -2; dx <= 2; ++dx) {
            for (int dy = -2; dy <= 2; ++dy) {
                const QRect window = flush.translated(dx, dy);
                const QRect pixels = shown(window, screen);
                if ((pixels.right() == device.right() || pixels.bottom() == device.bottom())
                    && device.contains(pixels)) {
                    EXPECT_EQ(onScreenPosition(window, wholeAreas(all)), window.topLeft())
                        << "shown at " << pixels.x() << "," << pixels.y();
                }
            }
        }
    }
}

// Put a unit past the right and bottom edges, or before the left and top ones, a widget is brought in as
// near to the edge as it can be while its device pixels stay on the screen, and stays where it was brought.
TEST_P(AtTheEdge, AWidgetPastTheEdgeIsBroughtWholeOntoTheScreen)
{
    const std::vector<ScreenArea> all = screens();
    const ScreenArea& screen = on(all);
    const QRect units = screen.availableGeometry;
    const QRect device = screen.deviceAvailableGeometry;
    for (const QSize size : widgetSizes) {
        SCOPED_TRACE(std::to_string(size.width()) + " units wide");
        const QRect past(QPoint(units.right() + 2 - size.width(), units.bottom() + 2 - size.height()), size);
        const QRect before(units.topLeft() - QPoint(1, 1), size);
        for (const auto& [placed, step] : {std::pair(past, 1), std::pair(before, -1)}) {
            const QRect brought(onScreenPosition(placed, wholeAreas(all)), size);
            const QRect pixels = shown(brought, screen);
            ASSERT_TRUE(device.contains(pixels)) << "shown at " << pixels.x() << "," << pixels.y() << " from "
                                                 << placed.x() << "," << placed.y();
            // One unit nearer to the edge would not be whole.
            EXPECT_FALSE(device.contains(shown(brought.translated(step, 0), screen))) << brought.x();
            EXPECT_FALSE(device.contains(shown(brought.translated(0, step), screen))) << brought.y();
            EXPECT_EQ(onScreenPosition(brought, wholeAreas(all)), brought.topLeft());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    ScalesAndScreens, AtTheEdge,
    testing::Combine(
        testing::Values(1.0, 1.25, 1.5, 1.75, 2.0),
        testing::Values(Layout {"wide", {{{0, 0}, {1400, 1000}, {}}}, 0},
                        Layout {"oddSizedWithPanels", {{{0, 0}, {1001, 751}, {0, 27, 0, 33}}}, 0},
                        Layout {"laptop", {{{0, 0}, {1366, 768}, {}}}, 0},
                        // The widget on the right one, whose corner is at the same numbers in both units.
                        Layout {"besideAnotherScreen", {{{0, 0}, {1366, 768}, {}}, {{1366, 0}, {1001, 751}, {}}}, 1},
                        Layout {"leftOfThePrimary",
                                {{{0, 0}, {1400, 1000}, {}}, {{-1001, 57}, {1001, 751}, {0, 0, 0, 41}}},
                                1})),
    [](const testing::TestParamInfo<std::tuple<double, Layout>>& info) {
        std::string ratio = std::to_string(static_cast<int>(std::get<0>(info.param) * 100));
        return std::get<1>(info.param).name + "At" + ratio;
    });

} // namespace
