#include "platform/text/WordElision.hpp"

#include <QTextBoundaryFinder>

namespace platform::text {

namespace {

// What may stand before the ellipsis: not the space, comma, dot or dash that led to the word left out
// ("Santa Cruz,…" reads as "Santa Cruz…"). Brackets and quotes stay, as they belong to the words they hold.
bool separates(QChar c)
{
    switch (c.category()) {
    case QChar::Separator_Space:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Connector:
        return true;
    case QChar::Punctuation_Other:
        return c != u'"' && c != u'\'' && c != u'!' && c != u'?';
    default:
        return c.isSpace();
    }
}

// The longest beginning of `text` that ends where a line may break, with "…", that fits in `width`; empty
// when not even the first word does.
QString beginningAtWord(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    const QString ellipsis(QChar(0x2026));
    QString best;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    for (qsizetype end = breaks.toNextBoundary(); end > 0 && end < text.size(); end = breaks.toNextBoundary()) {
        qsizetype kept = end;
        while (kept > 0 && separates(text.at(kept - 1))) {
            --kept;
        }
        if (kept == 0) {
            continue;
        }
        const QString candidate = text.left(kept) + ellipsis;
        if (metrics.horizontalAdvance(candidate) > width) {
            // Later beginnings are longer still.
            break;
        }
        best = candidate;
    }
    return best;
}

} // namespace

QString elidedAtWord(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    const QString beginning = beginningAtWord(text, metrics, width);
    if (!beginning.isEmpty()) {
        return beginning;
    }
    // One word wider than the room: nothing short of cutting it fits.
    return metrics.elidedText(text, Qt::ElideRight, width);
}

QString elidedAtWord(const QString& text, const QFontMetricsF& metrics, qreal width, qsizetype keptEnd)
{
    if (keptEnd <= 0 || keptEnd >= text.size() || metrics.horizontalAdvance(text) <= width) {
        return elidedAtWord(text, metrics, width);
    }
    const QString end = text.right(keptEnd);
    const QString beginning = beginningAtWord(text.left(text.size() - keptEnd), metrics, width - metrics.horizontalAdvance(end));
    // Where the end leaves no room for a whole first word, the text is shortened as any other: a word is
    // never cut to make room for the end.
    return beginning.isEmpty() ? elidedAtWord(text, metrics, width) : beginning + end;
}

QStringList linesKeepingEnd(const QString& text, const QFontMetricsF& metrics, qreal width, qsizetype keptEnd)
{
    const QString oneLine = elidedAtWord(text, metrics, width, keptEnd);
    if (keptEnd <= 0 || keptEnd >= text.size() || oneLine.endsWith(text.right(keptEnd))) {
        return {oneLine};
    }
    // The mark that joined the end to the name (" · ") goes; a minus sign before a number stays.
    QString end = text.right(keptEnd);
    qsizetype lead = 0;
    while (lead < end.size() && (end.at(lead).isSpace() || end.at(lead).category() == QChar::Punctuation_Other)) {
        ++lead;
    }
    end.remove(0, lead);
    QString beginning = text.left(text.size() - keptEnd);
    while (!beginning.isEmpty() && separates(beginning.back())) {
        beginning.chop(1);
    }
    return {elidedAtWord(beginning, metrics, width), elidedAtWord(end, metrics, width)};
}

} // namespace platform::text
