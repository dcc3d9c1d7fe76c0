/*
 * Implements the shared text styles: a muted colour, captions, font scaling, and escaping of
 * shortcut ampersands.
 */
#include "app/views/ViewStyle.hpp"

#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace Orvessa::ViewStyle {

QColor secondaryColour(const QWidget& widget)
{
    // Half way between the text and the background reads as muted on light and dark palettes alike.
    const QPalette& palette = widget.palette();
    const QColor text = palette.color(QPalette::WindowText);
    const QColor back = palette.color(QPalette::Window);
    // The mix is three fifths text and two fifths background: black on white gives 102 in each
    // channel.
    return QColor((text.red() * 3 + back.red() * 2) / 5, (text.green() * 3 + back.green() * 2) / 5,
                  (text.blue() * 3 + back.blue() * 2) / 5);
}

void makeSecondary(QLabel& label)
{
    // This uses the palette's PlaceholderText role, not secondaryColour().
    label.setForegroundRole(QPalette::PlaceholderText);
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so markup characters in a caption show as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(scaledFont(label->font(), captionScale));
    makeSecondary(*label);
    return label;
}

QString literal(const QString& text)
{
    QString escaped = text;
    // A doubled ampersand displays as one.
    return escaped.replace('&', QStringLiteral("&&"));
}

QFont scaledFont(const QFont& base, double factor, int weight)
{
    QFont font = base;
    // A point size is scaled with a floor of 1. A pixel size is rounded half up, so 13 px × 0.85
    // gives 11. With neither size positive, the size is left as it was.
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * factor));
    } else if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(1, int(font.pixelSize() * factor + 0.5)));
    }
    // A negative weight, the default, keeps the base font's weight.
    if (weight >= 0) {
        font.setWeight(QFont::Weight(weight));
    }
    return font;
}

} // namespace Orvessa::ViewStyle
