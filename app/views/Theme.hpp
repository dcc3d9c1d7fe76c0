#pragma once

#include <QColor>

namespace Orvessa::Theme {

// The application's tint: the one accent colour of every window, panel and widget.
inline QColor tint()
{
    return QColor(0x1f, 0x8a, 0x5b);
}

} // namespace Orvessa::Theme
