#pragma once

#include "app/views/style/ViewStyle.hpp"

namespace Orvessa {

// A name (a place's, above all) that is never cut inside a word. On one line, when the room is short, it
// ends at a word with "…"; with word wrap on, it runs over as many lines as it needs instead, never
// breaking inside a pair of coordinates or a zone identifier. Either way text() stays the whole name as
// set, and the tooltip and the accessible name hold it too, so that hovering and screen readers give what
// the line had no room for.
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

    // What the label lays out when it wraps: text() with coordinates and zone identifiers kept whole
    // (platform::text::withWholeRuns).
    QString wrappedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool wrapsWhole() const;
    // Whether wrapping lays out other characters than text(): then the sizes are measured here, on those.
    bool joinsRuns() const;
    // The size QLabel would give its text at `width` (-1: the width it prefers), for wrappedText().
    QSize wrappedSizeForWidth(int width) const;

    qsizetype keptEnd_ = 0;
    mutable QString wrappedFrom_;
    mutable QString wrapped_;
};

} // namespace Orvessa
