#pragma once

#include <functional>
#include <optional>
#include <string>

namespace WidgetHost {

// Reads one environment variable; none when it is not set.
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;
// Whether the X server of `display` (as DISPLAY names it) takes a connection.
using DisplayProbe = std::function<bool(const std::string& display)>;

// The Qt platform the host asks for before its application exists, when it should choose one: X11, where a
// Wayland session also offers it (XWayland, as on GNOME and KDE) and its X server answers, because only
// there may the host put its widgets where the user placed them, keep them below other windows and out of
// the window list. None where the user chose a platform (QT_QPA_PLATFORM), the session offers no X11 or
// its X server does not answer: Qt's own choice stands. The X server is asked only in a Wayland session.
std::optional<std::string> preferredPlatform(const EnvironmentReader& environment, const DisplayProbe& displayAnswers);

// Connects to the X server of `display` and lets it go again.
bool displayAnswers(const std::string& display);

} // namespace WidgetHost
