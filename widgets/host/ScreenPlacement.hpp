#pragma once

#include <QPoint>
#include <QRect>

#include <cstddef>
#include <vector>

class QScreen;

namespace WidgetHost {

// A screen as Qt gives it to the program: in Qt's device-independent units, with how many device pixels
// make one unit on it.
struct ScreenArea {
    QRect geometry;          // QScreen::geometry()
    QRect availableGeometry; // QScreen::availableGeometry(): without the desktop's panels
    double devicePixelRatio = 1.0;

    bool operator==(const ScreenArea&) const = default;
};

// The screens of the running application, in QGuiApplication::screens()' order (the primary one first).
std::vector<ScreenArea> screenAreas();
// Where `screen` is in `screenAreas()`; 0 when it is not there (or null).
std::size_t screenIndex(const QScreen* screen);

// The point that the display server gives as `devicePixels` (device pixels, relative to its root window),
// in Qt's device-independent units, as Qt maps it: on the screen whose device pixels hold it (else on
// `screens[own]`, the window's own screen), its offset from the screen's top-left corner is divided by the
// screen's ratio. Qt keeps that corner at the same numbers in both units, so each screen of a desktop
// may have a device-pixel origin of its own. The point itself when there are no screens.
QPoint fromDevicePixels(QPoint devicePixels, const std::vector<ScreenArea>& screens, std::size_t own = 0);

// The other way: where Qt puts the point `position` (its units) on the display server, in device pixels,
// by the screen whose area in Qt's units holds it (else `screens[own]`).
QPoint toDevicePixels(QPoint position, const std::vector<ScreenArea>& screens, std::size_t own = 0);

// The areas of `screens` where a window shows whole: their available areas, less the last unit on the
// right and at the bottom where the ratio is fractional. Qt rounds a screen's size in its units (1000
// device pixels at 1.5 are 667 units), so that last unit may reach past the screen's last device pixel.
std::vector<QRect> wholeAreas(const std::vector<ScreenArea>& screens);

// Where to show a window whose placement is `window` so that the user sees it whole: its own place when the
// `available` areas of the screens cover it, else the nearest place wholly within the screen it overlaps
// most (when it overlaps none, the one nearest to it). A window larger than that screen keeps its top-left
// corner on it. The window's own place when there are no screens.
QPoint onScreenPosition(const QRect& window, const std::vector<QRect>& available);

} // namespace WidgetHost
