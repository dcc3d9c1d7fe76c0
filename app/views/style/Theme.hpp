#pragma once

#include <QColor>

namespace Orvessa::Theme {

// The application's tint: the colour of the main window's accents (the Hijri line, the needles, the
// prompt's globe). Defined once here.
inline QColor tint()
{
    return QColor::fromRgbF(0.06f, 0.43f, 0.39f, 1.0f);
}

} // namespace Orvessa::Theme
