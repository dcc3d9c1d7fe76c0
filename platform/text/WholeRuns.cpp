#include "platform/text/WholeRuns.hpp"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace platform::text {

namespace {

constexpr char16_t noBreakSpace = u'\u00A0';
constexpr char16_t wordJoiner = u'\u2060';

// Two signed decimal fractions with a comma and a space between them, as coordinates are written; not
// inside a longer number or word.
const QRegularExpression& coordinatePair()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"((?<![\p{L}\p{N}.,])[-+\x{2212}]?\d+\.\d+,\s+[-+\x{2212}]?\d+\.\d+(?![\p{L}\p{N}]))"));
    return pattern;
}

// An identifier of the time zone database: an area and one or more places, joined by slashes
// ("Etc/GMT+5", "America/Argentina/Buenos_Aires").
const QRegularExpression& zoneIdentifier()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![\p{L}\p{N}_/+-])[A-Za-z][A-Za-z0-9_+-]*(?:/[A-Za-z0-9_+-]+)+(?![\p{L}\p{N}_/]))"));
    return pattern;
}

QString joined(QString run)
{
    for (QChar& c : run) {
        if (c.isSpace()) {
            c = QChar(noBreakSpace);
        }
    }
    // The breaks the line-breaking rules still allow inside, from the last, so that the earlier positions
    // stay where they are.
    std::vector<qsizetype> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, run);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < run.size(); at = finder.toNextBoundary()) {
        breaks.push_back(at);
    }
    for (auto at = breaks.rbegin(); at != breaks.rend(); ++at) {
        run.insert(*at, QChar(wordJoiner));
    }
    return run;
}

} // namespace

QString withWholeRuns(const QString& text)
{
    struct Run {
        qsizetype start;
        qsizetype length;
    };
    std::vector<Run> runs;
    for (const QRegularExpression* pattern : {&coordinatePair(), &zoneIdentifier()}) {
        for (auto matches = pattern->globalMatch(text); matches.hasNext();) {
            const QRegularExpressionMatch match = matches.next();
            runs.push_back({match.capturedStart(), match.capturedLength()});
        }
    }
    if (runs.empty()) {
        return text;
    }
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.start < b.start; });
    QString result;
    result.reserve(text.size() + 8);
    qsizetype done = 0;
    for (const Run& run : runs) {
        if (run.start < done) {
            continue; // inside a run already joined (the patterns do not overlap in practice)
        }
        result += QStringView(text).mid(done, run.start - done);
        result += joined(text.mid(run.start, run.length));
        done = run.start + run.length;
    }
    result += QStringView(text).mid(done);
    return result;
}

} // namespace platform::text
