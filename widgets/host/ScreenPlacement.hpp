#pragma once

#include <QPoint>
#include <QRect>

#include <cstddef>
#include <vector>

class QScreen;

namespace WidgetHost {

// A screen as Qt gives it to the program: in Qt's device-independent units, with how many device pixels
// make one unit on it, and as the display server has it. Qt rounds a screen's size in its units (1000
// device pixels at 1.5 are 667 units, and so are 1001), so the device pixels cannot be found back from them.
struct ScreenArea {
    QRect geometry;          // QScreen::geometry()
    QRect availableGeometry; // QScreen::availableGeometry(): without the desktop's panels
    double devicePixelRatio = 1.0;
    QRect deviceGeometry;          // the screen in device pixels; its top-left corner is the one of `geometry`
    QRect deviceAvailableGeometry; // its available area in device pixels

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

// Where windows show whole on one screen: its available area in both units, and how Qt maps a window's
// units onto the device pixels there.
struct WholeArea {
    QRect units;        // the available area in Qt's units
    QRect devicePixels; // the same area in device pixels
    QPoint origin;      // the screen's top-left corner, at the same numbers in both units
    double devicePixelRatio = 1.0;

    bool operator==(const WholeArea&) const = default;
};

// The areas of `screens` where a window shows whole: their available areas.
std::vector<WholeArea> wholeAreas(const std::vector<ScreenArea>& screens);

// Where to show a window whose placement is `window` so that the user sees it whole: its own place when it
// shows whole, else the nearest place where it does on the screen it overlaps most (when it overlaps none,
// the one nearest to it). A window shows whole where its device pixels lie within the areas' device
// pixels. A window flush with an edge of an area in Qt's units shows whole too, where the user put it,
// though Qt's rounding may take it a device pixel past the screen's last one. Brought onto a screen, a
// window goes as near to the edge it came over as its device pixels stay on the screen. A window larger
// than the screen keeps its top-left corner on it. The window's own place when there are no screens.
QPoint onScreenPosition(const QRect& window, const std::vector<WholeArea>& areas);

} // namespace WidgetHost
