#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

namespace WidgetKit {

// The type sizes widgets are written in, from the largest to the smallest, in pixels at widget scale.
enum class TextStyle { title2, title3, headline, body, caption, caption2 };

// The application font at the style's size and weight (the headline is semibold).
QFont font(TextStyle style);

// Foreground colours: the primary text colour of the palette, the secondary one (the text colour at
// reduced opacity), and the orange used for warnings.
enum class TextColor { primary, secondary, orange };
QColor color(TextColor role, const QPalette& palette);

} // namespace WidgetKit
