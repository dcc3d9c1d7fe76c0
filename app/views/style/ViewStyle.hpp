#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <optional>
#include <string>

class QLayout;
class QLineEdit;
class QPalette;
class QWidget;

// The text styles and colours the application's screens share. Sizes are relative to the desktop's
// own font, so the screens follow the user's font settings; colours come from the palette, so light
// and dark themes both read well.
namespace Orvessa::ViewStyle {

enum class TextStyle { largeTitle, title2, title3, headline, body, callout, caption, caption2 };

// The desktop font in one of the named styles.
QFont font(TextStyle style);
// The desktop font at a size given in the design's points (the body text is 13 of them).
QFont fontOfSize(double designPoints, QFont::Weight weight = QFont::Normal);

// How a text or symbol is coloured.
enum class Tone {
    primary,   // the palette's window text
    secondary, // a quieter text colour for notes and captions
    tint,      // the main window's tint; the palette's highlight in windows without one
    accent,    // the palette's highlight
    orange,    // warnings
};

// Whether the palette is a dark one (light text on a dark window).
bool isDark(const QPalette& palette);
// The colour of a tone in a palette, in a window that carries the tint or not.
QColor colour(Tone tone, const QPalette& palette, bool tintedWindow);
// The colour of a tone for a widget, from its palette and its window.
QColor colour(Tone tone, const QWidget& widget);
// Whether the widget's window carries the application's tint.
bool inTintedWindow(const QWidget& widget);

// The dynamic property a top-level window sets to true when its content carries the application's tint.
inline constexpr const char* tintedWindowProperty = "orvessaTinted";

// A thin horizontal divider line in the text colour, faint in light and dark themes alike.
QWidget* divider(QWidget* parent);

// A row that centres `widget` and lets it grow up to `maximumWidth` (for wrapped text of a bounded width).
QLayout* centred(QWidget* widget, int maximumWidth);

// ---- the forms' plain labels ----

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

// Names the button that clears a text field (shown while the field holds text) for screen readers.
void nameClearButton(QLineEdit& field, const QString& name);

// Font scales of the named text styles, relative to the body font.
inline constexpr double captionScale = 0.85;
inline constexpr double calloutScale = 0.95;
inline constexpr double title3Scale = 1.25;
inline constexpr double titleScale = 1.6;

} // namespace Orvessa::ViewStyle

namespace Orvessa {

// The views' one conversion of the core's UTF-8 texts.
inline QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// A label in one of the text styles and tones. It follows palette changes of its window by itself.
class ToneLabel : public QLabel {
    Q_OBJECT

public:
    ToneLabel(ViewStyle::TextStyle style, ViewStyle::Tone tone, QWidget* parent = nullptr);
    ToneLabel(const QFont& font, ViewStyle::Tone tone, QWidget* parent = nullptr);
    // In the font it inherits from its parent.
    explicit ToneLabel(ViewStyle::Tone tone, QWidget* parent = nullptr);

    ViewStyle::Tone tone() const { return tone_; }
    void setTone(ViewStyle::Tone tone);
    // Sets the text only when it differs, so the periodic updates do not relayout for nothing.
    void setTextIfChanged(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyTone();
    void applyDirection();

    ViewStyle::Tone tone_;
    // Until a caller chooses an alignment, the text sits at the leading edge of the layout direction
    // (wrapped text would otherwise follow the direction of its own letters).
    std::optional<Qt::Alignment> leadingAlignment_;
};

} // namespace Orvessa
