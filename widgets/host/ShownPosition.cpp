#include "widgets/host/ShownPosition.hpp"

#include "widgets/host/ScreenPlacement.hpp"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace WidgetHost {

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, FreeReply>;

} // namespace

std::optional<QPoint> shownPosition(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    if (handle == nullptr || handle->handle() == nullptr) {
        return std::nullopt;
    }
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return std::nullopt;
    }
    // Requests on one connection are answered in order: the answers below also follow every request of
    // ours that went before, a move of our own included.
    const auto id = static_cast<xcb_window_t>(handle->winId());
    const ReplyPointer<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!geometry) {
        return std::nullopt;
    }
    // A window manager may have put the window into a frame of its own: the position on the screen is
    // the one relative to the root window, wherever the window hangs.
    const ReplyPointer<xcb_translate_coordinates_reply_t> onRoot(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr));
    if (!onRoot) {
        return std::nullopt;
    }
    // The server counts device pixels from its root window's corner; the window's position, its frame and
    // every placement are in Qt's device-independent units, which differ on a scaled desktop.
    const QPoint shown = fromDevicePixels(QPoint(onRoot->dst_x, onRoot->dst_y), screenAreas(),
                                          screenIndex(handle->screen()));
    const QMargins frame = handle->frameMargins();
    return QPoint(shown.x() - frame.left(), shown.y() - frame.top());
}

} // namespace WidgetHost

