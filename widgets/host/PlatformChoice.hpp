#pragma once

#include <functional>
#include <optional>
#include <string>

namespace WidgetHost {

// Reads one environment variable; none when it is not set.
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;

// The Qt platform the host asks for before its application exists, when it should choose one: X11, where a
// Wayland session also offers it (XWayland, as on GNOME and KDE), because only there may the host put its
// widgets where the user placed them, keep them below other windows and out of the window list. Wayland
// itself is the fallback, should the X server not answer. None where the user chose a platform
// (QT_QPA_PLATFORM) or the session offers no X11: Qt's own choice stands.
std::optional<std::string> preferredPlatform(const EnvironmentReader& environment);

} // namespace WidgetHost
