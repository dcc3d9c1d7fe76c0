#include "widgets/host/PlatformChoice.hpp"

namespace WidgetHost {

std::optional<std::string> preferredPlatform(const EnvironmentReader& environment)
{
    const auto set = [&](const char* name) {
        const std::optional<std::string> value = environment(name);
        return value && !value->empty();
    };
    if (set("QT_QPA_PLATFORM") || !set("DISPLAY")) {
        return std::nullopt;
    }
    const bool wayland = set("WAYLAND_DISPLAY") || environment("XDG_SESSION_TYPE") == "wayland";
    if (!wayland) {
        return std::nullopt;
    }
    return "xcb;wayland";
}

} // namespace WidgetHost
