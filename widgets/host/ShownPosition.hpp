#pragma once

#include <QPoint>

#include <optional>

class QWidget;

namespace WidgetHost {

// Where the display server shows the top-level `window` now: its frame's top-left corner, as
// QWidget::pos() tells it (in Qt's device-independent units). Asked of the server itself, not taken from
// the window's move events, which may still wait in the queue; a move the window manager made a moment
// ago is in the answer. None where the server does not tell a client where its windows are (Wayland),
// where the window has no native window yet, and when the server does not answer.
std::optional<QPoint> shownPosition(const QWidget& window);

} // namespace WidgetHost
