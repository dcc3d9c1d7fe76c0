#include "widgets/widgetkit/WidgetFamily.hpp"

namespace WidgetKit {

std::string_view rawValue(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::systemSmall:
        return "systemSmall";
    case WidgetFamily::systemMedium:
        return "systemMedium";
    }
    return "systemSmall";
}

std::optional<WidgetFamily> widgetFamilyFromRawValue(std::string_view text)
{
    for (WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium}) {
        if (rawValue(family) == text) {
            return family;
        }
    }
    return std::nullopt;
}

QSize widgetSize(WidgetFamily family)
{
    // A small widget is square; a medium one is two small ones side by side with the gap between them.
    switch (family) {
    case WidgetFamily::systemSmall:
        return {170, 170};
    case WidgetFamily::systemMedium:
        return {364, 170};
    }
    return {170, 170};
}

} // namespace WidgetKit
