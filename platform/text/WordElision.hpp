#pragma once

#include <QFontMetricsF>
#include <QString>
#include <QStringList>

// Shortening a line of text to a width the way people read it shortened: at the end of a word, with an
// ellipsis. Used by the application's labels and by the widgets, which draw their own text.
namespace platform::text {

// `text` when it fits in `width` (device-independent pixels) in the font of `metrics`; otherwise its
// longest beginning that ends where a line may break (after a space or a hyphen, between ideographs), with
// the spaces and separating punctuation before that end dropped, followed by "…", that fits. Only when
// not even the first word and the ellipsis fit is a word cut, with the ellipsis all the same (and when not
// even the ellipsis fits, the result is empty).
QString elidedAtWord(const QString& text, const QFontMetricsF& metrics, qreal width);

// The same for a text whose last `keptEnd` characters must stay readable however short the line: the
// coordinates that tell two places of one name apart are what sets them apart, so the name before them is
// shortened instead. Where they leave no room for the name's first word, the whole text is shortened as
// above.
QString elidedAtWord(const QString& text, const QFontMetricsF& metrics, qreal width, qsizetype keptEnd);

// The same text on as many lines as it takes, at most two, so that its kept end is never lost: one line as
// above where the kept end and at least the first word fit on it; otherwise the beginning shortened on its
// own (a word is cut only where it alone is wider than the line) and the kept end, without the spaces and
// separators that led to it, on a second line of its own.
QStringList linesKeepingEnd(const QString& text, const QFontMetricsF& metrics, qreal width, qsizetype keptEnd);

} // namespace platform::text
