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

} // namespace

QString elidedAtWord(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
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
    if (!best.isEmpty()) {
        return best;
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
    const QString beginning = elidedAtWord(text.left(text.size() - keptEnd), metrics, width - metrics.horizontalAdvance(end));
    if (beginning.isEmpty()) {
        return elidedAtWord(text, metrics, width);
    }
    return beginning + end;
}

} // namespace platform::text
