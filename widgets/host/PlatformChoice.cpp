#include "widgets/host/PlatformChoice.hpp"

#include <xcb/xcb.h>

namespace WidgetHost {

std::optional<std::string> preferredPlatform(const EnvironmentReader& environment, const DisplayProbe& displayAnswers)
{
    const auto set = [&](const char* name) {
        const std::optional<std::string> value = environment(name);
        return value && !value->empty();
    };
    const std::optional<std::string> display = environment("DISPLAY");
    if (set("QT_QPA_PLATFORM") || !display || display->empty()) {
        return std::nullopt;
    }
    const bool wayland = set("WAYLAND_DISPLAY") || environment("XDG_SESSION_TYPE") == "wayland";
    // Qt would try X11 first and tell the user at length that it could not, before it falls back.
    if (!wayland || !displayAnswers(*display)) {
        return std::nullopt;
    }
    // Wayland stays behind it, should X11 still fail Qt.
    return "xcb;wayland";
}

bool displayAnswers(const std::string& display)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

} // namespace WidgetHost
