/*
 * Checks the Kaaba mark at two levels: the exact points of its QPainterPath, and pixels of the
 * mark drawn into images. subpaths splits the path at each move so each closed outline can be
 * compared in drawing order. at maps design-space points (0 to 100, y upwards) to image pixels.
 * Further tests cover drawing with no active painter, and the shared tray icon, whose pixmaps must
 * take their colour from the application palette current when they are requested.
 */
#include "tests/app/views/ViewTesting.hpp"

#include "app/views/today/KaabaIcon.hpp"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Point = std::pair<double, double>;

// The closed sub-paths of the mark, listed from its drawing: two minarets, two bases with two doors each,
// the Kaaba's band and its body.
std::vector<std::vector<Point>> expectedPolygons()
{
    std::vector<std::vector<Point>> result;
    // Builds only the two minaret outlines, one per centre x; for c = 18 the outline starts at
    // (15, 44), widens to ±6 around the centre and peaks at the tip (18, 94).
    for (const double c : {18.0, 82.0}) {
        result.push_back({{c - 3, 44}, {c - 3, 58}, {c - 6, 60}, {c - 6, 64}, {c - 3, 66}, {c - 3, 77}, {c - 5, 79},
                          {c - 5, 83}, {c - 2, 85}, {c - 2, 89}, {c, 94},     {c + 2, 89}, {c + 2, 85}, {c + 5, 83},
                          {c + 5, 79}, {c + 3, 77}, {c + 3, 66}, {c + 6, 64}, {c + 6, 60}, {c + 3, 58}, {c + 3, 44}});
    }
    return result;
}

// Each MoveTo opens a new group and the following line and curve elements join it, giving one
// group per closed shape in drawing order.
std::vector<std::vector<QPainterPath::Element>> subpaths(const QPainterPath& path)
{
    std::vector<std::vector<QPainterPath::Element>> result;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            result.emplace_back();
        }
        result.back().push_back(e);
    }
    return result;
}

void expectPoint(const QPainterPath::Element& e, double x, double y, const std::string& where)
{
    EXPECT_DOUBLE_EQ(e.x, x) << where;
    EXPECT_DOUBLE_EQ(e.y, y) << where;
}

TEST(KaabaIcon, ThePathFollowsTheMarksGeometry)
{
    const QPainterPath& path = Orvessa::kaabaIconPath();
    // Even-odd filling is what turns the doors, drawn inside their bases, into holes.
    EXPECT_EQ(path.fillRule(), Qt::OddEvenFill);
    const auto parts = subpaths(path);
    // 2 minarets, 2 × (base + 2 doors), band, body.
    ASSERT_EQ(parts.size(), 10u);

    const auto minarets = expectedPolygons();
    for (std::size_t m = 0; m < 2; ++m) {
        const auto& part = parts[m];
        // Closing a subpath adds a final element back at its first point, hence one more element
        // than corners.
        ASSERT_EQ(part.size(), minarets[m].size() + 1) << m; // closed back to its start
        for (std::size_t i = 0; i < minarets[m].size(); ++i) {
            expectPoint(part[i], minarets[m][i].first, minarets[m][i].second, "minaret " + std::to_string(m));
        }
        expectPoint(part.back(), minarets[m][0].first, minarets[m][0].second, "minaret closes");
    }

    std::size_t index = 2;
    // Each base is a 20 by 24 rectangle from y 20 to 44, followed in the path by its two doors at
    // b + 4 and b + 12.
    for (const double b : {4.0, 76.0}) {
        const auto& base = parts[index++];
        ASSERT_EQ(base.size(), 5u);
        expectPoint(base[0], b, 20, "base");
        expectPoint(base[1], b + 20, 20, "base");
        expectPoint(base[2], b + 20, 44, "base");
        expectPoint(base[3], b, 44, "base");
        for (const double d : {b + 4, b + 12}) {
            const auto& door = parts[index++];
            // Move, line up to 33, a cubic arch stored as one CurveToElement plus two data
            // elements (second control, then end point), line down, and a line back to the start:
            // seven elements.
            ASSERT_EQ(door.size(), 7u);
            expectPoint(door[0], d, 20, "door start");
            expectPoint(door[1], d, 33, "door side");
            EXPECT_EQ(door[2].type, QPainterPath::CurveToElement);
            expectPoint(door[2], d, 37, "door control 1");
            expectPoint(door[3], d + 4, 37, "door control 2");
            expectPoint(door[4], d + 4, 33, "door arch end");
            expectPoint(door[5], d + 4, 20, "door side");
            expectPoint(door[6], d, 20, "door closes");
        }
    }
    // Both are hexagons; at x 50 the body's top is at 46 and the band's bottom at 52, leaving a
    // gap.
    const std::vector<Point> band {{28, 51}, {50, 60}, {72, 51}, {72, 43}, {50, 52}, {28, 43}};
    const std::vector<Point> body {{28, 37}, {50, 46}, {72, 37}, {72, 16}, {50, 12}, {28, 16}};
    // Indexes 8 and 9 follow two minarets and two bases that have two doors each.
    for (const auto& [part, points] : {std::pair {parts[8], band}, std::pair {parts[9], body}}) {
        ASSERT_EQ(part.size(), points.size() + 1);
        for (std::size_t i = 0; i < points.size(); ++i) {
            expectPoint(part[i], points[i].first, points[i].second, "kaaba");
        }
    }
}

// The pixel at a point of the design space (y upwards) in an image of the mark drawn at `side`.
QColor at(const QImage& image, int side, double x, double y)
{
    // Design y grows upwards and image rows grow downwards, so y is flipped; for side 240, the
    // point (6, 40) maps to pixel (14, 144), with 14.4 truncated.
    return image.pixelColor(static_cast<int>(x * side / 100.0), static_cast<int>((100.0 - y) * side / 100.0));
}

TEST(KaabaIcon, DrawsUprightWithDoorsCutByTheEvenOddRuleAtAnySize)
{
    ViewTesting::application();
    for (const int side : {18, 100, 240}) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Every size must draw successfully, including 18, where no pixels are checked.
        ASSERT_TRUE(Orvessa::drawKaabaMenuIcon(&painter, QRectF(0, 0, side, side), Qt::black));
        painter.end();
        if (side < 100) {
            continue; // too small to tell single design units apart
        }
        // At (6, 40) the point is inside the base that spans x 4 to 24, left of the first door at
        // x 8 to 12.
        EXPECT_EQ(at(image, side, 6, 40).alpha(), 255) << side;   // base, left of the doors
        // (10, 25) lies inside the first door below its arch, which the even-odd rule leaves
        // unfilled.
        EXPECT_EQ(at(image, side, 10, 25).alpha(), 0) << side;    // inside the first door: a hole
        // (18, 25) lies inside the second door, which spans x 16 to 20.
        EXPECT_EQ(at(image, side, 18, 25).alpha(), 0) << side;    // inside the second door
        // (18, 90) lies in the tip triangle between (16, 89), (18, 94) and (20, 89).
        EXPECT_EQ(at(image, side, 18, 90).alpha(), 255) << side;  // near the minaret's tip, at the top
        EXPECT_EQ(at(image, side, 50, 30).alpha(), 255) << side;  // the Kaaba's body
        // y 49 falls between the body's top (46) and the band's bottom (52) at x 50.
        EXPECT_EQ(at(image, side, 50, 49).alpha(), 0) << side;    // between band and body
        EXPECT_EQ(at(image, side, 50, 5).alpha(), 0) << side;     // below everything
    }
}

TEST(KaabaIcon, DrawingWithoutAnActivePainterFails)
{
    ViewTesting::application();
    // A null painter and a painter that was never begun must both return false.
    EXPECT_FALSE(Orvessa::drawKaabaMenuIcon(nullptr, QRectF(0, 0, 18, 18), Qt::black));
    QPainter inactive;
    EXPECT_FALSE(Orvessa::drawKaabaMenuIcon(&inactive, QRectF(0, 0, 18, 18), Qt::black));
}

TEST(KaabaIcon, TheTrayIconIsOneShapeInTheThemesTextColour)
{
    auto& app = ViewTesting::application();
    const QIcon& icon = Orvessa::kaabaMenuIcon();
    // The same address on a second call shows that one icon object is shared.
    EXPECT_EQ(&icon, &Orvessa::kaabaMenuIcon());
    const QPalette original = app.palette();
    // A dark and a light text colour, so that a fixed colour could not pass both.
    for (const QColor& text : {QColor(Qt::black), QColor(240, 240, 240)}) {
        QPalette palette = original;
        palette.setColor(QPalette::WindowText, text);
        app.setPalette(palette);
        for (const int side : {18, 36}) {
            const QImage image = icon.pixmap(QSize(side, side)).toImage();
            EXPECT_EQ(image.size(), QSize(side, side));
            // The body pixel must match the palette colour set after the icon was created, so the
            // colour is taken when the pixmap is made.
            const QColor body = at(image, side, 50, 30);
            EXPECT_EQ(body.rgb(), text.rgb()) << side;
        }
    }
    // Restores the palette so later tests do not inherit the light text colour.
    app.setPalette(original);
}

} // namespace
