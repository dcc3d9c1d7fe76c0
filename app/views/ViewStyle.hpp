#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// The few text styles the forms and screens share: captions, secondary text and the larger titles,
// taken from the widget's own font and palette so that light and dark palettes both read well.
namespace Orvessa::ViewStyle {

// The muted colour of secondary texts in this palette.
QColor secondaryColour(const QWidget& widget);
// Shows the label in the secondary colour.
void makeSecondary(QLabel& label);
// A wrapping label in the caption font (smaller than body text) and the secondary colour.
QLabel* caption(const QString& text, QWidget* parent = nullptr);
// `base` scaled by `factor` (at least 1 point), optionally bold.
QFont scaledFont(const QFont& base, double factor, int weight = -1);

// The text as a button, check box, group title or buddy label shows it: an ampersand stays an ampersand
// instead of marking the next letter as a keyboard shortcut.
QString literal(const QString& text);

// Font scales of the named text styles, relative to the body font.
inline constexpr double captionScale = 0.85;
inline constexpr double calloutScale = 0.95;
inline constexpr double title3Scale = 1.25;
inline constexpr double titleScale = 1.6;

} // namespace Orvessa::ViewStyle
