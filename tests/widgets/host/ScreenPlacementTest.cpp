// Where a widget is shown, worked out from the screens alone: what the X server says (device pixels from
// the root window's corner) in Qt's units at whole and fractional scales and on screens with origins of
// their own, and a placement where no screen is now brought whole onto the nearest one.

#include "widgets/host/ScreenPlacement.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using WidgetHost::fromDevicePixels;
using WidgetHost::onScreenPosition;
using WidgetHost::toDevicePixels;
using WidgetHost::ScreenArea;
using WidgetHost::wholeAreas;

namespace {

// A screen without panels, at `origin` (where Qt keeps it in both units), `size` in Qt's units.
ScreenArea screen(QPoint origin, QSize size, double ratio)
{
    return {QRect(origin, size), QRect(origin, size), ratio};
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
const ScreenArea left2 = screen({0, 0}, {700, 500}, 2.0);
const ScreenArea right2 = screen({1400, 0}, {700, 500}, 2.0);
const ScreenArea left15 = screen({0, 0}, {933, 667}, 1.5);
const ScreenArea right15 = screen({1400, 0}, {933, 667}, 1.5);
const ScreenArea before2 = screen({-1400, 0}, {700, 500}, 2.0);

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

// Where a window shows whole: the available area, less the unit that Qt's rounding of a screen's size at
// a fractional ratio may put past its last device pixel (1000 at 1.5 are 667 units, 1000.5 device pixels).
TEST(WholeAreas, LeaveOutTheUnitThatReachesPastAFractionallyScaledScreen)
{
    const ScreenArea panelled {QRect(0, 0, 933, 667), QRect(0, 20, 933, 647), 1.5};
    EXPECT_EQ(wholeAreas({whole, left2, panelled, right15}),
              (std::vector<QRect> {QRect(0, 0, 1400, 1000), QRect(0, 0, 700, 500), QRect(0, 20, 932, 646),
                                   QRect(1400, 0, 932, 666)}));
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
    std::vector<QRect> available;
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

// A 1400×1000 screen with a 32-unit panel at its top; the small widget is 170×170.
const QRect belowPanel(0, 32, 1400, 968);
const QRect leftScreen(0, 0, 1400, 1000);
const QRect rightScreen(1400, 0, 1400, 1000);
QRect small(int x, int y) { return {x, y, 170, 170}; }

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
                                   {QRect(0, 0, 700, 500), QRect(1400, 0, 700, 500)},
                                   small(600, 100),
                                   {530, 100}},
                    PlacementCase {"inTheGapOntoTheNearestScreen",
                                   {QRect(0, 0, 700, 500), QRect(1400, 0, 700, 500)},
                                   small(1000, 100),
                                   {1400, 100}},
                    PlacementCase {"largerThanTheScreenKeepsItsCornerOnIt", {QRect(0, 0, 100, 100)}, small(50, 50),
                                   {0, 0}},
                    PlacementCase {"noScreens", {}, small(8080, 384), {8080, 384}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

} // namespace
