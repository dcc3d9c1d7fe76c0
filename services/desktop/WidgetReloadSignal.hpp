#pragma once

// The message by which the application tells the widget host that the shared widget record changed:
// a D-Bus signal without arguments on the session bus, sent by the application and received by every
// running host.
namespace platform::WidgetReloadSignal {

inline constexpr const char* path = "/org/orvessa/Widgets";
inline constexpr const char* interface = "org.orvessa.WidgetCenter";
inline constexpr const char* name = "ReloadAllTimelines";

} // namespace platform::WidgetReloadSignal
