/*
 * Maps text styles to fonts and colour roles to colours, taken from the application's default font
 * or the given palette.
 */
#include "widgets/widgetkit/TextStyle.hpp"

namespace WidgetKit {

QFont font(TextStyle style)
{
    QFont result;
    switch (style) {
    case TextStyle::title2:
        result.setPixelSize(17);
        break;
    case TextStyle::title3:
        result.setPixelSize(15);
        break;
    case TextStyle::headline:
        result.setPixelSize(13);
        result.setWeight(QFont::DemiBold);
        break;
    case TextStyle::body:
        result.setPixelSize(13);
        break;
    case TextStyle::caption:
        // caption and caption2 share the 10-pixel size and default weight.
        result.setPixelSize(10);
        break;
    case TextStyle::caption2:
        result.setPixelSize(10);
        break;
    }
    return result;
}

QColor color(TextColor role, const QPalette& palette)
{
    switch (role) {
    case TextColor::primary:
        return palette.color(QPalette::WindowText);
    case TextColor::secondary: {
        QColor secondary = palette.color(QPalette::WindowText);
        // 60 % opacity: a white text colour becomes white at alpha 153.
        secondary.setAlphaF(0.6f);
        return secondary;
    }
    case TextColor::orange:
        return QColor(255, 149, 0);
    }
    // Reached only for a value outside the enumerators, which falls back to the primary colour.
    return palette.color(QPalette::WindowText);
}

} // namespace WidgetKit
