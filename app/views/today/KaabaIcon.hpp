#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QRectF>

#include <array>

class QPainter;

// The application's mark: the Kaaba between two minarets of the Masjid al-Haram, one path in a design
// space of 100 by 100 units whose origin is the lower left corner (y grows upwards). The tray icon, the
// panel's header, the window icon and the installed application icon are all drawn from it.
namespace Orvessa {

// The minaret centres, and the left edges of the minaret bases (all bases start at y = 20).
inline constexpr std::array<double, 2> kaabaMinaretCentres {18, 82};
inline constexpr std::array<double, 2> kaabaMinaretBaseEdges {4, 76};
inline constexpr double kaabaMinaretBaseY = 20;

// The mark's outline in the design space, filled with the even-odd rule (that rule cuts the doors into the
// minaret bases). Built once, on first use.
const QPainterPath& kaabaIconPath();

// Fills the mark into `rect` (in the painter's own coordinates, y downwards) in one colour, scaled by the
// rectangle's width / 100 and height / 100. Returns false and draws nothing without an active painter.
bool drawKaabaMenuIcon(QPainter* painter, const QRectF& rect, const QColor& colour);

// The tray icon: the mark at any size, in the palette's window-text colour at the moment it is drawn, so
// that it reads on a light and on a dark panel alike. One shared icon, created on first use (after the
// application object exists).
const QIcon& kaabaMenuIcon();

// The mark's design size in points.
inline constexpr int kaabaMenuIconSize = 18;

} // namespace Orvessa
