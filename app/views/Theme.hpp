#pragma once

#include <QColor>

namespace Orvessa::Theme {

// The application's accent colour, for the few marks that carry it (buttons, the route line).
inline QColor tint()
{
    return QColor(0x1f, 0x8a, 0x5b);
}

} // namespace Orvessa::Theme
