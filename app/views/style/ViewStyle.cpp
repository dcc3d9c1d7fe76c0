/*
 * Derives the screens' fonts from the application font, scaled against a 13-point design body
 * size, and picks tone colours from the palette and from the window's tint property. It also
 * builds small shared pieces: the divider, the centring row and the caption label. ToneLabel
 * reapplies its colour and leading alignment whenever its palette, parent, layout direction or
 * visibility changes, reading the colour from the palette it inherits rather than from its own.
 */
#include "app/views/style/ViewStyle.hpp"

#include "app/views/style/ScreenReader.hpp"
#include "app/views/style/Theme.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

namespace Orvessa::ViewStyle {

QFont fontOfSize(double designPoints, QFont::Weight weight)
{
    QFont result = QApplication::font();
    // A font sized in pixels has no point size, so 10 points stands in as the base; fontOfSize(26)
    // on a 10-point desktop gives 20 points.
    const double base = result.pointSizeF() > 0 ? result.pointSizeF() : 10.0;
    result.setPointSizeF(base * designPoints / 13.0);
    result.setWeight(weight);
    return result;
}

QFont font(TextStyle style)
{
    QFont result = QApplication::font();
    const double base = result.pointSizeF() > 0 ? result.pointSizeF() : 10.0;
    // Small styles stay readable on desktops whose base font is already small.
    auto at = [&](double factor, QFont::Weight weight = QFont::Normal) {
        // The floor keeps small styles legible, e.g. caption2 on an 8-point desktop gives 6.72,
        // raised to 7; each case returns a copy of the shared `result`.
        result.setPointSizeF(std::max(base * factor, 7.0));
        result.setWeight(weight);
        return result;
    };
    switch (style) {
    case TextStyle::largeTitle: return at(26.0 / 13.0, QFont::Bold);
    case TextStyle::title2: return at(17.0 / 13.0, QFont::Bold);
    case TextStyle::title3: return at(15.0 / 13.0);
    case TextStyle::headline: return at(1.0, QFont::DemiBold);
    case TextStyle::body: return at(1.0);
    case TextStyle::callout: return at(12.0 / 13.0);
    case TextStyle::caption: return at(0.88);
    case TextStyle::caption2: return at(0.84);
    }
    return result;
}

bool isDark(const QPalette& palette)
{
    // Judged by comparing the window's lightness with its text's, not by a fixed threshold, so any
    // palette with lighter text counts as dark.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

bool inTintedWindow(const QWidget& widget)
{
    const QWidget* window = widget.window();
    // An unset property converts to false, so windows that never set it count as untinted.
    return window != nullptr && window->property(tintedWindowProperty).toBool();
}

QColor colour(Tone tone, const QWidget& widget)
{
    return colour(tone, widget.palette(), inTintedWindow(widget));
}

QColor colour(Tone tone, const QPalette& palette, bool tintedWindow)
{
    const bool dark = isDark(palette);
    switch (tone) {
    case Tone::primary: return palette.color(QPalette::WindowText);
    case Tone::secondary: {
        QColor text = palette.color(QPalette::WindowText);
        text.setAlphaF(dark ? 0.62f : 0.58f);
        return text;
    }
    case Tone::tint: {
        // Windows without the tint fall back to the palette's highlight, as the accent tone does.
        if (!tintedWindow) {
            return palette.color(QPalette::Highlight);
        }
        // The tint is a deep green; on a dark window it is lifted so that text in it stays readable.
        return dark ? Theme::tint().lighter(190) : Theme::tint();
    }
    case Tone::accent: return palette.color(QPalette::Highlight);
    case Tone::orange: return dark ? QColor(0xff, 0xa6, 0x3d) : QColor(0xc2, 0x5e, 0x00);
    }
    // Reached only for a value outside the enum.
    return palette.color(QPalette::WindowText);
}

namespace {

class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("divider"));
        // A line between groups that a listener already hears apart.
        ScreenReader::decoration(*this);
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor line = palette().color(QPalette::WindowText);
        // The text colour at 14% opacity stays faint on light and dark windows alike.
        line.setAlphaF(0.14f);
        QPainter(this).fillRect(rect(), line);
    }
};

} // namespace

QWidget* divider(QWidget* parent)
{
    return new Divider(parent);
}

QLayout* centred(QWidget* widget, int maximumWidth)
{
    // The layout has no parent; the caller must add it to a layout or widget.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    widget->setMaximumWidth(maximumWidth);
    widget->setSizePolicy(QSizePolicy::Expanding, widget->sizePolicy().verticalPolicy());
    row->addStretch(1);
    // With a stretch of 1000 against 1 on each side, the widget takes all space up to its maximum
    // width, and the two stretches split what remains equally, which centres it.
    row->addWidget(widget, 1000);
    row->addStretch(1);
    return row;
}

QColor secondaryColour(const QWidget& widget)
{
    // Half way between the text and the background reads as muted on light and dark palettes alike.
    const QPalette& palette = widget.palette();
    const QColor text = palette.color(QPalette::WindowText);
    const QColor back = palette.color(QPalette::Window);
    // Three fifths text and two fifths background per channel, e.g. black text on white gives (0·3
    // + 255·2) / 5 = 102.
    return QColor((text.red() * 3 + back.red() * 2) / 5, (text.green() * 3 + back.green() * 2) / 5,
                  (text.blue() * 3 + back.blue() * 2) / 5);
}

void makeSecondary(QLabel& label)
{
    // Uses the palette's placeholder-text role, not secondaryColour, so the colour follows palette
    // changes.
    label.setForegroundRole(QPalette::PlaceholderText);
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so a caption that looks like markup shows as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(scaledFont(label->font(), captionScale));
    makeSecondary(*label);
    return label;
}

QString literal(const QString& text)
{
    QString escaped = text;
    // "Salt & Light" becomes "Salt && Light", which a button shows with a single ampersand and no
    // shortcut.
    return escaped.replace('&', QStringLiteral("&&"));
}

void nameClearButton(QLineEdit& field, const QString& name)
{
    // The field's own icon buttons are tool buttons; the clear button is the only one these fields show.
    for (QToolButton* button : field.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        // Setting the name only when it differs avoids re-announcing an unchanged name on repeated
        // calls.
        if (button->accessibleName() != name) {
            button->setAccessibleName(name);
        }
    }
}

QFont scaledFont(const QFont& base, double factor, int weight)
{
    QFont font = base;
    // Point-sized fonts scale in points, never below 1; pixel-sized fonts round to the nearest
    // pixel, e.g. 14 × 0.85 = 11.9 gives 12.
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * factor));
    } else if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(1, int(font.pixelSize() * factor + 0.5)));
    }
    // A negative weight keeps the base font's weight.
    if (weight >= 0) {
        font.setWeight(QFont::Weight(weight));
    }
    return font;
}

} // namespace Orvessa::ViewStyle

namespace Orvessa {

// The constructors chain: style to font, then font to tone, so the tone and alignment setup runs
// once, before the font is set.
ToneLabel::ToneLabel(ViewStyle::TextStyle style, ViewStyle::Tone tone, QWidget* parent)
    : ToneLabel(ViewStyle::font(style), tone, parent)
{
}

ToneLabel::ToneLabel(const QFont& font, ViewStyle::Tone tone, QWidget* parent) : ToneLabel(tone, parent)
{
    setFont(font);
}

ToneLabel::ToneLabel(ViewStyle::Tone tone, QWidget* parent) : QLabel(parent), tone_(tone)
{
    setTextFormat(Qt::PlainText);
    applyTone();
    applyDirection();
}

void ToneLabel::setTone(ViewStyle::Tone tone)
{
    tone_ = tone;
    applyTone();
}

void ToneLabel::setTextIfChanged(const QString& value)
{
    if (text() != value) {
        setText(value);
    }
}

void ToneLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A new parent brings a new inherited palette and possibly a new window, so both the tone and
    // the direction are recomputed.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        applyTone();
    }
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::ParentChange) {
        applyDirection();
    }
}

void ToneLabel::showEvent(QShowEvent* event)
{
    // The window's tint is known only once the label sits in its window.
    applyTone();
    applyDirection();
    // Applied before the base class handles the show, so the first paint already uses them.
    QLabel::showEvent(event);
}

void ToneLabel::applyDirection()
{
    const Qt::Alignment current = alignment();
    // The stored alignment is the one last set here; if the current one differs, a caller chose
    // its own, and the label stops managing it.
    if (leadingAlignment_ && current != *leadingAlignment_) {
        leadingAlignment_.reset(); // the caller chose another alignment
        return;
    }
    // When unmanaged, only QLabel's default left and vertically centred alignment is taken over.
    if (!leadingAlignment_ && current != (Qt::AlignLeft | Qt::AlignVCenter)) {
        return;
    }
    // AlignAbsolute keeps Left meaning the left edge in right-to-left layouts; e.g. right-to-left
    // with the default gives AlignRight | AlignAbsolute | AlignVCenter.
    const Qt::Alignment wanted = (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
        | Qt::AlignAbsolute | (current & Qt::AlignVertical_Mask);
    leadingAlignment_ = wanted;
    if (wanted != current) {
        setAlignment(wanted);
    }
}

void ToneLabel::applyTone()
{
    // Read the tone from the inherited palette, not from the colour this label set on itself.
    const QPalette inherited = parentWidget() ? parentWidget()->palette() : QApplication::palette();
    // The own palette already carries the tone's colour, so the inherited one (the parent's, or
    // the application's) is the base for the tone.
    const QColor wanted = ViewStyle::colour(tone_, inherited, ViewStyle::inTintedWindow(*this));
    // Setting a palette sends a PaletteChange back into changeEvent; this check ends that round
    // once the colour matches.
    if (palette().color(QPalette::WindowText) != wanted) {
        QPalette own = palette();
        own.setColor(QPalette::WindowText, wanted);
        // Text is set as well as WindowText, so roles drawn in Text get the same colour.
        own.setColor(QPalette::Text, wanted);
        setPalette(own);
    }
}

} // namespace Orvessa
