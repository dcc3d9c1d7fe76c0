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

xcb_connection_t* x11Connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::optional<ShownPosition> askTheServer(xcb_connection_t* connection, const QWidget& window, const QWindow& handle)
{
    // Requests on one connection are answered in order: the answers below also follow every request of
    // ours that went before, a move of our own included.
    const auto id = static_cast<xcb_window_t>(handle.winId());
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(connection, id);
    const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(connection, id);
    const ReplyPointer<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    const ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, attributesCookie, nullptr));
    if (!geometry || !attributes) {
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
    const QPoint device(onRoot->dst_x, onRoot->dst_y);
    return ShownPosition {device, positionAt(window, device), attributes->map_state == XCB_MAP_STATE_VIEWABLE};
}

bool windowManagerRuns(xcb_connection_t* connection, xcb_window_t root)
{
    // A window manager that follows the desktop's conventions names a window of its own on the root window
    // (and on that window itself, which tells a stale name from a live one).
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    const ReplyPointer<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        return false;
    }
    const auto checkWindow = [&](xcb_window_t window) -> std::optional<xcb_window_t> {
        const ReplyPointer<xcb_get_property_reply_t> property(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!property || property->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(property.get()) < 4) {
            return std::nullopt;
        }
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
    };
    const std::optional<xcb_window_t> named = checkWindow(root);
    return named && checkWindow(*named) == named;
}

} // namespace

bool placedByWindowManager(const QWidget& window, PositionSource source)
{
    if (source != PositionSource::displayServer) {
        return source == PositionSource::none;
    }
    const QWindow* handle = window.windowHandle();
    xcb_connection_t* connection = x11Connection();
    if (handle == nullptr || handle->handle() == nullptr || connection == nullptr) {
        return true;
    }
    const ReplyPointer<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, static_cast<xcb_window_t>(handle->winId())), nullptr));
    if (!tree) {
        return true;
    }
    return tree->parent != tree->root || windowManagerRuns(connection, tree->root);
}

EventPosition eventPosition(const QWidget& window, const QByteArray& eventType, const void* message)
{
    const QWindow* handle = window.windowHandle();
    xcb_connection_t* connection = x11Connection();
    if (eventType != "xcb_generic_event_t" || message == nullptr || handle == nullptr || connection == nullptr) {
        return {};
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const auto id = static_cast<xcb_window_t>(handle->winId());
    switch (event->response_type & 0x7f) {
    case XCB_MAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
        return {true, std::nullopt};
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (configure->window != id) {
            return {};
        }
        const QPoint corner(configure->x + configure->border_width, configure->y + configure->border_width);
        // A window manager's notice is sent on the window's behalf and counts from the root window; the
        // server's own counts from the parent, which is the root only where no frame holds the window.
        if ((event->response_type & 0x80) != 0) {
            return {true, corner};
        }
        const ReplyPointer<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, id), nullptr));
        if (tree && tree->parent == tree->root) {
            return {true, corner};
        }
        return {true, std::nullopt};
    }
    default:
        return {};
    }
}

QPoint positionAt(const QWidget& window, QPoint devicePixels)
{
    const QWindow* handle = window.windowHandle();
    const QPoint shown = fromDevicePixels(devicePixels, screenAreas(), screenIndex(handle ? handle->screen() : window.screen()));
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    return {shown.x() - frame.left(), shown.y() - frame.top()};
}

QPoint devicePixelsOf(const QWidget& window, QPoint position)
{
    const QWindow* handle = window.windowHandle();
    return toDevicePixels(position, screenAreas(), screenIndex(handle ? handle->screen() : window.screen()));
}

PositionSource positionSource()
{
    if (x11Connection() != nullptr) {
        return PositionSource::displayServer;
    }
    // "wayland", "wayland-egl", "wayland-xcomposite-glx", ...
    if (qGuiApp != nullptr && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return PositionSource::none;
    }
    return PositionSource::program;
}

std::optional<ShownPosition> shownPosition(const QWidget& window, PositionSource source)
{
    const QWindow* handle = window.windowHandle();
    if (handle == nullptr || handle->handle() == nullptr) {
        return std::nullopt;
    }
    switch (source) {
    case PositionSource::displayServer:
        if (xcb_connection_t* connection = x11Connection()) {
            return askTheServer(connection, window, *handle);
        }
        break;
    case PositionSource::program:
        return ShownPosition {toDevicePixels(window.pos(), screenAreas(), screenIndex(handle->screen())), window.pos(),
                              window.isVisible()};
    case PositionSource::none:
        break;
    }
    return std::nullopt;
}

} // namespace WidgetHost
