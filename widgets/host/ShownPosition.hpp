#pragma once

#include <QByteArray>
#include <QPoint>

#include <optional>

class QWidget;

namespace WidgetHost {

// Who knows where a top-level window is shown.
enum class PositionSource {
    // The display server (X11): windows go where the program asks, but a window manager may frame, map or
    // move them, and only the server knows where they are at any moment.
    displayServer,
    // The program itself (offscreen rendering, a framebuffer): a window is where the program put it.
    program,
    // Nobody the program can ask (Wayland): the compositor places windows and never says where.
    none,
};

// The source on the platform Qt runs on.
PositionSource positionSource();

// Where a window is shown.
struct ShownPosition {
    // The window's own top-left corner (inside any frame of its window manager's), as the display server
    // counts: device pixels from its root window's corner. Every move, however small, changes it.
    QPoint devicePixels;
    // Its frame's top-left corner, in Qt's device-independent units, as QWidget::pos() tells it.
    QPoint position;
    // Whether the window is on the screen: mapped, and so is everything it hangs in. A window manager frames
    // and places a window before it maps the frame, so a window that is viewable is where it was put.
    bool viewable = false;

    bool operator==(const ShownPosition&) const = default;
};

// Where the top-level `window` is shown now, as `source` tells it. On X11 asked of the server itself, not taken from the window's
// move events, which may still wait in the queue or tell a place the window passed through while its window
// manager framed it; a move the window manager made a moment ago is in the answer. None where nobody tells
// (Wayland), where the window has no native window yet, and when the server does not answer.
std::optional<ShownPosition> shownPosition(const QWidget& window, PositionSource source);

// Whether a window manager may have placed `window` when it mapped it: one frames the window, or one runs on
// its screen. Without one, a window is mapped exactly where the program put it. Never where the program
// places its windows itself; always where nobody tells.
bool placedByWindowManager(const QWidget& window, PositionSource source);

// What a native event of `window` (as QWidget::nativeEvent hands it over) tells of where it is shown.
struct EventPosition {
    // It was moved, mapped or put into a frame: worth a look at where it is now.
    bool worthALook = false;
    // Where the event puts its corner on the screen (device pixels), where the event says: the window
    // manager's notice of a move, or the server's of a window that hangs in no frame.
    std::optional<QPoint> devicePixels;
};
EventPosition eventPosition(const QWidget& window, const QByteArray& eventType, const void* message);

// Where `window` is shown (its frame's corner, in Qt's units, as QWidget::pos() tells it) when the display
// server has its own corner at `devicePixels`.
QPoint positionAt(const QWidget& window, QPoint devicePixels);

// Where Qt puts `position` (its units) of `window` on the display server, in device pixels.
QPoint devicePixelsOf(const QWidget& window, QPoint position);

} // namespace WidgetHost
