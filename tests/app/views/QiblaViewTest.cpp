/*
 * Checks the Qibla screen on a store of test doubles. A table pins how a bearing is shown as text
 * and as whole degrees. The view's form follows what the store knows: a place, no place, or a
 * flight in the air. The compass dial is rendered to an image, and the needle's direction is read
 * back from the darkest pixels. The screen tests build the store through makeStore and read labels
 * with text, so they depend on each label's object name.
 */
#include "tests/app/views/ShellTesting.hpp"

#include "app/views/today/FlightStatusView.hpp"
#include "app/views/shell/LocationPrompt.hpp"
#include "app/views/today/QiblaView.hpp"

#include "Heliq/Qibla.hpp"

#include <QImage>

#include <gtest/gtest.h>

using namespace ShellTesting;
using Orvessa::QiblaView;

namespace {

TEST(QiblaView, BearingTextsRoundAsShown)
{
    // Each row is an input bearing, its one-decimal text and its whole degrees. 359.6 rounds to
    // 360 whole degrees while its text stays 359.6°, and 359.96 shows as 360.0°, so neither value
    // wraps round to 0.
    const std::vector<std::tuple<double, std::string, long>> table {
        {0.0, "0.0°", 0}, {90.0, "90.0°", 90}, {295.24, "295.2°", 295}, {359.6, "359.6°", 360},
        {359.96, "360.0°", 360}, {12.5, "12.5°", 13}, {0.04, "0.0°", 0},
    };
    for (const auto& [bearing, textShown, degrees] : table) {
        // Streaming the bearing after each check makes a failing row name its input.
        EXPECT_EQ(QiblaView::bearingText(bearing).toStdString(), textShown) << bearing;
        EXPECT_EQ(QiblaView::roundedDegrees(bearing), degrees) << bearing;
    }
}

TEST(QiblaView, TheBearingScreenAtThePlace)
{
    StoreHarness harness;
    auto store = makeStore(harness, manualPreferences());
    QiblaView view(*store);
    ASSERT_EQ(view.form(), QiblaView::Form::bearing);
    // The expected bearing is computed again from Jakarta's coordinates, the place the "Jakarta"
    // label below confirms. The view must therefore use the same Heliq calculation for the exact
    // comparisons on the dial.
    const double bearing = Heliq::Qibla(Heliq::Coordinates {Place::jakarta().latitude, Place::jakarta().longitude}).direction;
    EXPECT_EQ(text(view, "qiblaTitle"), "Toward the Kaaba");
    EXPECT_EQ(text(view, "qiblaPlace"), "Jakarta");
    EXPECT_EQ(text(view, "qiblaBearing"), QiblaView::bearingText(bearing).toStdString());
    EXPECT_EQ(text(view, "qiblaClockwise"), "Clockwise from true north");
    auto* dial = dynamic_cast<QiblaView::CompassDial*>(view.findChild<QWidget*>("compassDial"));
    ASSERT_NE(dial, nullptr);
    // An exact double comparison: the dial holds the unrounded bearing, and only the texts round
    // it.
    EXPECT_DOUBLE_EQ(dial->bearing(), bearing);
    EXPECT_EQ(dial->accessibleName().toStdString(),
              "Qibla: " + std::to_string(QiblaView::roundedDegrees(bearing)) + " degrees clockwise from true north");
}

TEST(QiblaView, WithoutAPlaceThePromptAndAirborneTheCardWithItsNote)
{
    StoreHarness empty;
    // Default preferences give no manual place, and makeStore denies location permission, so the
    // store has no place and the view shows the prompt.
    auto none = makeStore(empty, AppPreferences());
    QiblaView prompt(*none);
    EXPECT_EQ(prompt.form(), QiblaView::Form::prompt);
    EXPECT_NE(prompt.findChild<Orvessa::LocationPrompt*>(), nullptr);

    StoreHarness harness;
    // The flight is stored before the store is made, so the store reads it when it loads. Taking
    // off an hour before the harness's clock on a 9.5-hour flight puts the plane in the air.
    storeFlight(harness, jakartaToJeddah(harness, -1));
    auto store = makeStore(harness, manualPreferences());
    QiblaView view(*store);
    EXPECT_EQ(view.form(), QiblaView::Form::flight);
    EXPECT_NE(view.findChild<Orvessa::FlightStatusView*>(), nullptr);
    EXPECT_EQ(view.findChild<QWidget*>("compassDial"), nullptr);
    // rfind at position 0 returns 0 only when the note begins with the phrase.
    EXPECT_EQ(text(view, "qiblaFlightNote").rfind("Constant speed on a great-circle route", 0), 0u);
}

// Where the needle's colour is darkest on a ring around the centre, in degrees clockwise from up.
double needleDirection(const QImage& image, QPointF centre)
{
    // Stays -1 if every sampled pixel is transparent.
    double best = -1;
    // Starts above any lightness a colour can have, so the first opaque pixel wins. Transparent
    // pixels score the same 1000, so they are never chosen.
    int darkest = 1000;
    for (int degrees = 0; degrees < 360; degrees += 2) {
        const double r = degrees * M_PI / 180.0;
        // sin and -cos turn "clockwise from up" into screen coordinates, where y grows downward.
        // For example, 90° gives an offset of (50, 0), which is 50 pixels to the right.
        const QPointF p = centre + QPointF(std::sin(r), -std::cos(r)) * 50;
        const QColor c = image.pixelColor(p.toPoint());
        const int lightness = c.alpha() == 0 ? 1000 : c.lightness();
        if (lightness < darkest) {
            darkest = lightness;
            best = degrees;
        }
    }
    return best;
}

TEST(QiblaView, TheNeedlePointsAlongTheBearingAndTheDialShrinksOnlyBelow300)
{
    // A QApplication has to exist before any widget is built.
    ViewTesting::application();
    QiblaView::CompassDial dial;
    QPalette palette = dial.palette();
    palette.setColor(QPalette::Window, Qt::white);
    dial.setPalette(palette);
    // Without a filled white background, the grabbed image would leave the unpainted pixels for
    // needleDirection to treat as transparent.
    dial.setAutoFillBackground(true);
    for (const double bearing : {0.0, 90.0, 270.0}) {
        dial.setBearing(bearing);
        dial.resize(500, 300);
        const QImage image = dial.grab().toImage();
        // The ring is sampled in 2-degree steps, so the 4-degree tolerance allows for the step and
        // for the needle's width.
        EXPECT_NEAR(needleDirection(image, QPointF(250, 150)), bearing, 4.0) << bearing;
    }
    dial.resize(500, 300);
    // side follows the smaller dimension: 300 for a 500×300 dial and 200 for a 200×300 one.
    EXPECT_DOUBLE_EQ(dial.side(), 300);
    dial.resize(200, 300);
    EXPECT_DOUBLE_EQ(dial.side(), 200);
}

TEST(QiblaView, TheDialKeepsEastOnTheRightInARightToLeftLayout)
{
    StoreHarness harness;
    auto store = makeStore(harness, manualPreferences());
    QiblaView view(*store);
    view.setLayoutDirection(Qt::RightToLeft);
    // The view is switched to right-to-left, but the dial keeps left-to-right, so east stays on
    // the right.
    EXPECT_EQ(view.findChild<QWidget*>("compassDial")->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(ViewTesting::find<QWidget>(view, "qiblaTitle")->layoutDirection(), Qt::RightToLeft);
}

} // namespace
