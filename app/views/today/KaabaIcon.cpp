/*
 * Draws the application mark from one path built in a 100 by 100 design space with y upwards. It
 * offers the mark in three ways: the cached path, a function that fills it into any rectangle, and
 * a shared QIcon whose engine repaints the mark at whatever size is asked for. The engine reads
 * the application palette each time it paints and hands the rectangle to drawKaabaMenuIcon, which
 * flips y and scales the path to fit.
 */
#include "app/views/today/KaabaIcon.hpp"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <initializer_list>
#include <utility>

namespace Orvessa {

namespace {

// Adds the points as one closed polygon: the first point starts a subpath, each later point is
// joined by a straight line, and closeSubpath joins the last point back to the first.
void addPolygon(QPainterPath& path, std::initializer_list<std::pair<double, double>> points)
{
    bool first = true;
    for (const auto& [x, y] : points) {
        if (first) {
            path.moveTo(x, y);
            first = false;
        } else {
            path.lineTo(x, y);
        }
    }
    path.closeSubpath();
}

QPainterPath buildPath()
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const double c : kaabaMinaretCentres) {
        // Each minaret is symmetric about its centre c: a shaft 6 wide rising from y 44, two wider
        // balconies, and a point at (c, 94). For c = 18 it spans x 12 to 24.
        addPolygon(path, {{c - 3, 44}, {c - 3, 58}, {c - 6, 60}, {c - 6, 64}, {c - 3, 66}, {c - 3, 77}, {c - 5, 79},
                          {c - 5, 83}, {c - 2, 85}, {c - 2, 89}, {c, 94},     {c + 2, 89}, {c + 2, 85}, {c + 5, 83},
                          {c + 5, 79}, {c + 3, 77}, {c + 3, 66}, {c + 6, 64}, {c + 6, 60}, {c + 3, 58}, {c + 3, 44}});
    }
    const double y0 = kaabaMinaretBaseY;
    for (const double b : kaabaMinaretBaseEdges) {
        path.addRect(QRectF(b, y0, 20, 24));
        // Two doors per 20-wide base, each 4 wide, from the base's bottom up to y0 + 13, with a
        // curved top reaching toward y0 + 17. For b = 4 they span x 8–12 and 16–20, wholly inside
        // the rectangle, so the even-odd fill leaves them empty.
        for (const double d : {b + 4, b + 12}) {
            path.moveTo(d, y0);
            path.lineTo(d, y0 + 13);
            path.cubicTo(d, y0 + 17, d + 4, y0 + 17, d + 4, y0 + 13);
            path.lineTo(d + 4, y0);
            path.closeSubpath();
        }
    }
    // The Kaaba is two bands, from y 43 to 60 and from 12 to 46 at the centre line, leaving an
    // unfilled strip 6 units high between them at the sides (y 37 to 43).
    addPolygon(path, {{28, 51}, {50, 60}, {72, 51}, {72, 43}, {50, 52}, {28, 43}});
    addPolygon(path, {{28, 37}, {50, 46}, {72, 37}, {72, 16}, {50, 12}, {28, 16}});
    return path;
}

class KaabaIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = QGuiApplication::palette();
        // Disabled icons take the disabled window-text colour; every other mode takes the active
        // one.
        const QColor colour = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                                            QPalette::WindowText);
        drawKaabaMenuIcon(painter, rect, colour);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap result(size);
        // The transparent fill means only the mark's pixels are opaque in the returned pixmap.
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }

    // The mark is drawn at any size, so the requested size is reported back unchanged.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        // Drawn at any size; these are the ones panels commonly ask for.
        return {QSize(16, 16), QSize(18, 18), QSize(22, 22), QSize(24, 24), QSize(32, 32),
                QSize(36, 36), QSize(48, 48), QSize(64, 64), QSize(128, 128), QSize(256, 256)};
    }

    QString key() const override { return QStringLiteral("orvessa-kaaba"); }
    // The engine holds no state, so a fresh instance draws identically to the original.
    QIconEngine* clone() const override { return new KaabaIconEngine; }
};

} // namespace

const QPainterPath& kaabaIconPath()
{
    // Built on the first call and shared by every later caller.
    static const QPainterPath path = buildPath();
    return path;
}

bool drawKaabaMenuIcon(QPainter* painter, const QRectF& rect, const QColor& colour)
{
    if (painter == nullptr || !painter->isActive()) {
        return false;
    }
    // save and restore leave the caller's transform, pen, brush and render hints as they were.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Design y grows upwards; the painter's grows downwards.
    painter->translate(rect.left(), rect.bottom());
    // Example: rect (0, 0, 18, 18) moves the origin to (0, 18) and scales by (0.18, −0.18), so the
    // minaret point (18, 94) lands at (3.24, 1.08).
    painter->scale(rect.width() / 100.0, -rect.height() / 100.0);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPath(kaabaIconPath());
    painter->restore();
    return true;
}

const QIcon& kaabaMenuIcon()
{
    // The QIcon owns the engine passed to it.
    static const QIcon icon(new KaabaIconEngine);
    return icon;
}

} // namespace Orvessa
