/*
 * Maps symbol names to glyphs of an icon font and draws them. glyph searches the fixed table by
 * name, and glyphText turns the code point into a one-character string. font uses the family that
 * fontFamily finds once. pixmap paints the glyph centred on a transparent square, and icon gathers
 * such pixmaps at several sizes. An unknown name gives an empty string, or a blank pixmap of the
 * requested size, not an error.
 */
#include "platform/symbols/SystemSymbols.hpp"

#include <QFontDatabase>
#include <QPainter>

#include <array>
#include <utility>

namespace platform::SystemSymbols {

namespace {

// Symbol name -> Material Design Icons code point (the font shipped with Debian, version 1.6).
constexpr std::array<std::pair<std::string_view, char32_t>, 20> table {{
    {"sun.max", 0xF599},               // weather-sunny
    {"sun.min", 0xF5A8},               // white-balance-sunny
    {"sun.haze", 0xF59A},              // weather-sunset: the sun still below the haze of dawn
    {"sunrise", 0xF59C},               // weather-sunset-up
    {"sunset", 0xF59B},                // weather-sunset-down
    {"moon.stars", 0xF594},            // weather-night
    {"airplane", 0xF01D},
    {"calendar", 0xF0ED},
    {"location.north.circle", 0xF18C}, // compass-outline
    {"location.north.fill", 0xF390},   // navigation: an arrowhead pointing up at rest
    {"globe.asia.australia", 0xF1E7},  // earth
    {"slider.horizontal.3", 0xF62E},   // tune
    {"arrow.clockwise", 0xF450},       // refresh
    {"chevron.left", 0xF141},
    {"chevron.right", 0xF142},
    {"info.circle", 0xF2FD},           // information-outline
    {"bell.badge", 0xF09E},            // bell-ring
    {"bell.slash", 0xF09B},            // bell-off
    {"trash", 0xF1C0},                 // delete
    {"calendar.blank", 0xF0EE},
}};

// Tried in this order only when the family is not already installed; the first file that loads and
// reports a family is used.
constexpr const char* fontFiles[] = {
    "/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf",
    "/usr/share/fonts-materialdesignicons-webfont/fonts/materialdesignicons-webfont.ttf",
};

} // namespace

QString fontFamily()
{
    // The lambda runs only on the first call, and its result is cached, an empty one too. So a
    // font made available later is not picked up in the same process.
    static const QString family = [] {
        // The package installs it as a system font; only a copy elsewhere needs adding by file.
        const QString installed = QStringLiteral("Material Design Icons");
        if (QFontDatabase::hasFamily(installed)) {
            return installed;
        }
        for (const char* file : fontFiles) {
            const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(file));
            if (id >= 0) {
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (!families.isEmpty()) {
                    return families.front();
                }
            }
        }
        // An empty family means neither an installed nor a loadable font was found; font() then
        // builds a QFont with no family name.
        return QString();
    }();
    return family;
}

std::optional<char32_t> glyph(std::string_view symbolName)
{
    // A linear search over the twenty entries; the first entry with an equal name wins.
    for (const auto& [name, codePoint] : table) {
        if (name == symbolName) {
            return codePoint;
        }
    }
    return std::nullopt;
}

QFont font(int pixelSize)
{
    QFont result(fontFamily());
    result.setPixelSize(pixelSize);
    // Without this, Qt could draw a code point the family lacks with a glyph taken from some other
    // font.
    result.setStyleStrategy(QFont::NoFontMerging);
    return result;
}

QString glyphText(std::string_view symbolName)
{
    const auto codePoint = glyph(symbolName);
    if (!codePoint) {
        return QString();
    }
    const char32_t units[] = {*codePoint};
    // fromUcs4 takes a full code point, so one above U+FFFF would become a surrogate pair rather
    // than being cut short.
    return QString::fromUcs4(units, 1);
}

QPixmap pixmap(std::string_view symbolName, int size, const QColor& colour, qreal devicePixelRatio)
{
    // The backing store is in device pixels: size 24 at ratio 2.0 gives 48×48. After
    // setDevicePixelRatio, painting still uses 24×24 logical coordinates.
    QPixmap result(QSize(size, size) * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    // A new QPixmap's contents are undefined, so it is cleared first; this also makes the blank
    // result for an unknown name transparent.
    result.fill(Qt::transparent);
    const QString symbol = glyphText(symbolName);
    if (symbol.isEmpty()) {
        return result;
    }
    QPainter painter(&result);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(colour);
    painter.setFont(font(size));
    // The font's pixel size equals the box, and the glyph is centred in it.
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, symbol);
    return result;
}

QIcon icon(std::string_view symbolName, const QColor& colour)
{
    QIcon result;
    // Four sizes at ratios 1.0 and 2.0 give eight pixmaps, from which QIcon picks by requested
    // size and screen ratio.
    for (int size : {16, 24, 32, 48}) {
        result.addPixmap(pixmap(symbolName, size, colour, 1.0));
        result.addPixmap(pixmap(symbolName, size, colour, 2.0));
    }
    return result;
}

} // namespace platform::SystemSymbols
