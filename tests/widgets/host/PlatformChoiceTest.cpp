// Which Qt platform the host asks for in the sessions people log in to.

#include "widgets/host/PlatformChoice.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

using WidgetHost::preferredPlatform;

// Each case names its session so that a failure points at it; the chosen platform is checked, and
// so is the display that was asked about.
TEST(PreferredPlatform, IsX11WhereAWaylandSessionOffersIt)
{
    // An empty optional means the host asks for nothing and leaves the platform to Qt.
    const std::optional<std::string> qtChooses;
    // Where X11 is chosen the host asks for xcb first, with wayland after it in Qt's
    // semicolon-separated list.
    const std::optional<std::string> x11 = "xcb;wayland";
    const bool answers = true;
    const bool silent = false;
    const struct {
        const char* session;
        std::map<std::string, std::string> environment;
        bool displayAnswers;
        std::optional<std::string> expected;
    } cases[] = {
        {"GNOME on Wayland with XWayland",
         {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, answers, x11},
        {"a compositor that names no session type", {{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":1"}}, answers, x11},
        {"a Wayland session type without its socket", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}}, answers, x11},
        {"a Wayland session whose X display does not answer",
         {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, silent, qtChooses},
        {"a compositor whose X display does not answer", {{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":7"}}, silent,
         qtChooses},
        {"Wayland without XWayland", {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}}, answers,
         qtChooses},
        {"an empty DISPLAY", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}}, answers, qtChooses},
        {"the user chose Wayland",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         answers,
         qtChooses},
        {"an X11 session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, answers, qtChooses},
        {"an X11 session whose display does not answer", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, silent,
         qtChooses},
        {"no session at all", {}, answers, qtChooses},
    };
    // preferredPlatform gets two callbacks: one reads only the case's own environment, and the
    // other records the display it was asked about and answers as the case says.
    for (const auto& c : cases) {
        std::optional<std::string> asked;
        const auto chosen = preferredPlatform(
            [&](const char* name) -> std::optional<std::string> {
                // A variable the case leaves out reads as unset, so "no session at all" sees none.
                const auto found = c.environment.find(name);
                return found == c.environment.end() ? std::nullopt : std::optional<std::string>(found->second);
            },
            [&](const std::string& display) {
                // Only the last display asked is kept.
                asked = display;
                return c.displayAnswers;
            });
        EXPECT_EQ(chosen, c.expected) << c.session;
        // Where it chose X11, it asked the session's own display.
        if (chosen) {
            // at() needs DISPLAY in the case, and each case that expects X11 sets it.
            EXPECT_EQ(asked, c.environment.at("DISPLAY")) << c.session;
        }
    }
}
