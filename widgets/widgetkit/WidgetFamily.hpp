#pragma once

#include <QSize>

#include <optional>
#include <string_view>
#include <vector>

namespace WidgetKit {

// The sizes a widget can be shown in on the desktop.
enum class WidgetFamily { systemSmall, systemMedium };

// "systemSmall", "systemMedium": the names placements are stored under.
std::string_view rawValue(WidgetFamily family);
std::optional<WidgetFamily> widgetFamilyFromRawValue(std::string_view text);

// The size of a widget of the family, in device-independent pixels.
QSize widgetSize(WidgetFamily family);

} // namespace WidgetKit
