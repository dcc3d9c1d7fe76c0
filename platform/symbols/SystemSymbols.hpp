#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <optional>
#include <string_view>

// The named symbols the screens and widgets show ("sun.max", "airplane", ...), drawn from the Material
// Design Icons font that the desktop has installed. This table is the one place that maps a symbol name
// to a glyph; every view asks here.
namespace platform::SystemSymbols {

// The glyph of a symbol name, or none for a name the table does not know.
std::optional<char32_t> glyph(std::string_view symbolName);

// The family of the icon font; empty when the font is not installed.
QString fontFamily();

// The font that holds the glyphs, at a pixel size. Loaded once per process; when the font file is missing
// the glyphs fall back to whatever the system font shows for them.
QFont font(int pixelSize);

// The symbol as text in `font(…)`, for labels that draw it inline.
QString glyphText(std::string_view symbolName);

// The symbol drawn in a square of `size` device-independent pixels, in `colour`, at the device pixel
// ratio given. Unknown names give an empty pixmap of that size.
QPixmap pixmap(std::string_view symbolName, int size, const QColor& colour, qreal devicePixelRatio = 1.0);
QIcon icon(std::string_view symbolName, const QColor& colour);

} // namespace platform::SystemSymbols
