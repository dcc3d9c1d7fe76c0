// Which Qt platform the host asks for in the sessions people log in to.

#include "widgets/host/PlatformChoice.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

using WidgetHost::preferredPlatform;

namespace {

std::optional<std::string> chosenIn(const std::map<std::string, std::string>& environment)
{
    return preferredPlatform([&](const char* name) -> std::optional<std::string> {
        const auto found = environment.find(name);
        return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
    });
}

} // namespace

TEST(PreferredPlatform, IsX11WhereAWaylandSessionOffersIt)
{
    const std::optional<std::string> qtChooses;
    const std::optional<std::string> x11 = "xcb;wayland";
    const struct {
        const char* session;
        std::map<std::string, std::string> environment;
        std::optional<std::string> expected;
    } cases[] = {
        {"GNOME on Wayland with XWayland", {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, x11},
        {"a compositor that names no session type", {{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":1"}}, x11},
        {"a Wayland session type without its socket", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}}, x11},
        {"Wayland without XWayland", {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}}, qtChooses},
        {"an empty DISPLAY", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}}, qtChooses},
        {"the user chose Wayland",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         qtChooses},
        {"an X11 session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, qtChooses},
        {"no session at all", {}, qtChooses},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chosenIn(c.environment), c.expected) << c.session;
    }
}
