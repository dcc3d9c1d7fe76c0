#pragma once

#include "app/views/style/ViewStyle.hpp"

namespace Orvessa {

// A name (a place's, above all) that is never cut inside a word. On one line, when the room is short, it
// ends at a word with "…"; with word wrap on, it runs over as many lines as it needs instead. Either way
// text() stays the whole name, and the tooltip and the accessible name hold it too, so that hovering and
// screen readers give what the line had no room for.
class NameLabel : public ToneLabel {
    Q_OBJECT

public:
    NameLabel(ViewStyle::TextStyle style, ViewStyle::Tone tone, QWidget* parent = nullptr);
    NameLabel(const QFont& font, ViewStyle::Tone tone, QWidget* parent = nullptr);
    // In the font the label inherits from its parent.
    explicit NameLabel(ViewStyle::Tone tone = ViewStyle::Tone::primary, QWidget* parent = nullptr);

    // These take the place of QLabel's and ToneLabel's: they keep the tooltip and the accessible name.
    // On one line, the last `keptEnd` characters stay whole when the text is shortened (see elidedAtWord).
    void setText(const QString& text, qsizetype keptEnd = 0);
    void setTextIfChanged(const QString& text, qsizetype keptEnd = 0);

    // What the label shows at its present width: the whole text when it fits or wraps, else its
    // beginning up to a word and "…". A wrapping name with a word wider than the label is shortened so too.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool wrapsWhole() const;

    qsizetype keptEnd_ = 0;
};

} // namespace Orvessa
