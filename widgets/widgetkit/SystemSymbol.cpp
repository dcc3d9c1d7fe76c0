/*
 * Draws named system symbols as widgets, preferring a glyph of the platform's icon font and
 * falling back to a path drawn here. systemSymbol and symbolFontFamily each look up one half of
 * the font route, and paintEvent takes the glyph only when both succeed; otherwise it fills
 * drawnSymbol's path. The painter is centred and rotated first, so both routes turn about the
 * widget's centre.
 */
#include "widgets/widgetkit/SystemSymbol.hpp"

#include "platform/symbols/SystemSymbols.hpp"

#include <QPainter>
#include <QPainterPath>


namespace WidgetKit {

namespace {

// Shapes in a unit square centred on the origin, for machines without the icon font.
QPainterPath drawnSymbol(std::string_view name)
{
    QPainterPath path;
    // Names with no case here give an empty path, so the fallback draws nothing for them.
    if (name == "location.north.fill") {
        path.moveTo(0, -0.5);
        path.lineTo(0.35, 0.45);
        path.lineTo(0, 0.25);
        path.lineTo(-0.35, 0.45);
        path.closeSubpath();
    } else if (name == "moon.stars") {
        QPainterPath disc;
        disc.addEllipse(QPointF(-0.05, 0.05), 0.4, 0.4);
        QPainterPath bite;
        bite.addEllipse(QPointF(0.15, -0.1), 0.33, 0.33);
        // Subtracting the offset bite from the disc leaves a crescent, and a small dot is added
        // beside it.
        path = disc.subtracted(bite);
        path.addEllipse(QPointF(0.33, -0.35), 0.06, 0.06);
    } else if (name == "airplane") {
        path.moveTo(0, -0.5);
        path.lineTo(0.06, -0.1);
        path.lineTo(0.45, 0.1);
        path.lineTo(0.06, 0.05);
        path.lineTo(0.05, 0.35);
        path.lineTo(0.17, 0.45);
        path.lineTo(-0.17, 0.45);
        path.lineTo(-0.05, 0.35);
        path.lineTo(-0.06, 0.05);
        path.lineTo(-0.45, 0.1);
        path.lineTo(-0.06, -0.1);
        path.closeSubpath();
    }
    return path;
}

} // namespace

std::optional<SystemSymbol> systemSymbol(std::string_view name)
{
    if (const auto glyph = platform::SystemSymbols::glyph(name)) {
        // The symbol's name views the caller's text and is only valid while that text lives.
        return SystemSymbol {name, *glyph};
    }
    return std::nullopt;
}

std::optional<QString> symbolFontFamily()
{
    const QString family = platform::SystemSymbols::fontFamily();
    if (family.isEmpty()) {
        return std::nullopt;
    }
    return family;
}

SymbolView::SymbolView(std::string_view name, int pointSize, QWidget* parent)
    : QWidget(parent), name_(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))), pointSize_(pointSize)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setRotation(double degrees)
{
    rotation_ = degrees;
    update();
}

QSize SymbolView::sizeHint() const
{
    // A pointSize of 20 gives a hint of 22 by 22.
    return {pointSize_ + 2, pointSize_ + 2};
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(QRectF(rect()).center());
    painter.rotate(rotation_);
    const QColor ink = palette().color(QPalette::WindowText);
    // This string outlives symbol, whose name views it.
    const std::string name = name_.toStdString();
    const auto symbol = systemSymbol(name);
    const auto family = symbolFontFamily();
    if (symbol && family) {
        QFont iconFont(*family);
        iconFont.setPixelSize(pointSize_);
        painter.setFont(iconFont);
        painter.setPen(ink);
        const QString glyph = QString::fromUcs4(&symbol->glyph, 1);
        // A square of side 2 × pointSize centred on the origin holds the glyph centred on the
        // rotated axes.
        const QRectF box(-pointSize_, -pointSize_, 2.0 * pointSize_, 2.0 * pointSize_);
        painter.drawText(box, Qt::AlignCenter, glyph);
        return;
    }
    // Scaling by the point size maps the unit-square shapes to pixels: a 20-point symbol's tip at
    // y = -0.5 lands 10 pixels above the centre.
    painter.scale(pointSize_, pointSize_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPath(drawnSymbol(name));
}

} // namespace WidgetKit
