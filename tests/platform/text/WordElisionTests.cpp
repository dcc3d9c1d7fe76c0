// Shortening a line at a word: the whole text when it fits, else the longest beginning up to a word with
// "…", without the separator before it; a word is cut only when the first one alone does not fit.
#include "platform/text/WordElision.hpp"

#include "tests/platform/text/TextTesting.hpp"

#include <gtest/gtest.h>

// Measuring text sets up fontconfig, which keeps a pattern until a clean-up nobody calls at exit; the leak
// checker of the sanitizer build would report those few bytes. Only fontconfig's own allocations are excused.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

using text_test::application;

const QString santaCruz = QStringLiteral("Santa Cruz de la Sierra, Santa Cruz Department, Bolivia");

TEST(WordElision, EndsAtTheLastWordThatFits)
{
    application();
    const QFontMetricsF metrics(QFont(QStringLiteral("DejaVu Sans"), 12));
    struct Case {
        QString text;
        QString room; // the width given is this text's, less `less` pixels
        double less;
        QString shown;
    };
    const Case cases[] = {
        {santaCruz, santaCruz, 0, santaCruz},
        {santaCruz, u"Santa Cruz de la Sierra, Santa Cruz…"_qs, 0, u"Santa Cruz de la Sierra, Santa Cruz…"_qs},
        // The comma and the space before the word left out go too.
        {santaCruz, u"Santa Cruz de la Sierra, Santa…"_qs, 0.5, u"Santa Cruz de la Sierra…"_qs},
        {u"Saint-Remy-en-Bouzemont-Saint-Genest-et-Isson, Grand Est, France"_qs, u"Saint-Remy-en-Bouzemont-…"_qs, 0,
         u"Saint-Remy-en-Bouzemont…"_qs},
        // A bracket closes its words and stays with them.
        {u"Valle Huejúcar (Fraccionamiento Popular) [Fraccionamiento], Aguascalientes"_qs,
         u"Valle Huejúcar (Fraccionamiento Popular)…"_qs, 0, u"Valle Huejúcar (Fraccionamiento Popular)…"_qs},
        {u"Mosynopolis, Μαξιμιανούπολις, East Macedonia and Thrace"_qs, u"Mosynopolis, Μαξιμιανούπολις…"_qs, 0,
         u"Mosynopolis, Μαξιμιανούπολις…"_qs},
    };
    for (const Case& c : cases) {
        const qreal width = metrics.horizontalAdvance(c.room) - c.less;
        const QString shown = platform::text::elidedAtWord(c.text, metrics, width);
        EXPECT_EQ(shown, c.shown) << c.room.toStdString() << " less " << c.less;
        EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
    }
}

TEST(WordElision, CutsAWordOnlyWhenTheFirstDoesNotFit)
{
    application();
    const QFontMetricsF metrics(QFont(QStringLiteral("DejaVu Sans"), 12));
    const QString word = QStringLiteral("Staronizhestebliyevskaya");
    const qreal width = metrics.horizontalAdvance(QStringLiteral("Staronizhe…"));
    const QString shown = platform::text::elidedAtWord(word + QStringLiteral(", Krasnodar Krai"), metrics, width);
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_GE(shown.size(), 5);
    EXPECT_TRUE(word.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(shown), width);
    // Without room for the ellipsis nothing is shown.
    EXPECT_EQ(platform::text::elidedAtWord(word, metrics, 2), QString());
}

// Two saved places of one name are told apart by their coordinates at the end: those stay whole, and the
// name before them is shortened at a word.
TEST(WordElision, KeepsTheEndThatTellsTwinsApart)
{
    application();
    const QFontMetricsF metrics(QFont(QStringLiteral("DejaVu Sans"), 12));
    const QString end = QStringLiteral(" · -7.40, 108.26");
    const QString twin = u"Bandung, West Java, Indonesia"_qs + end;
    struct Case {
        QString room;
        QString shown;
    };
    const Case cases[] = {
        {twin, twin},
        {u"Bandung, West Java… · -7.40, 108.26"_qs, u"Bandung, West Java… · -7.40, 108.26"_qs},
        {u"Bandung… · -7.40, 108.26"_qs, u"Bandung… · -7.40, 108.26"_qs},
        // The end leaves no room for the first word: the whole text is shortened as any other, rather than
        // a word cut to make room.
        {u"Bandung, West…"_qs, u"Bandung, West…"_qs},
        {u"Bandung,…"_qs, u"Bandung…"_qs},
    };
    for (const Case& c : cases) {
        const qreal width = metrics.horizontalAdvance(c.room);
        const QString shown = platform::text::elidedAtWord(twin, metrics, width, end.size());
        EXPECT_EQ(shown, c.shown) << c.room.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
    }
}

// Where the kept end leaves no room for the name's first word, it gets a line of its own rather than being
// lost: the name is shortened on its own line (a word cut only where it alone is wider than the line), and
// the end loses the mark that joined it to the name but not the sign of a number.
TEST(WordElision, GivesTheKeptEndALineOfItsOwnWhereItLeavesNoRoom)
{
    application();
    const QFontMetricsF metrics(QFont(QStringLiteral("DejaVu Sans"), 12));
    const QString end = QStringLiteral(" · -7.40, 108.26");
    const QString twin = u"Sindangbarang, West Java, Indonesia"_qs + end;
    struct Case {
        QString room;
        QStringList lines;
    };
    const Case cases[] = {
        {twin, {twin}},
        {u"Sindangbarang… · -7.40, 108.26"_qs, {u"Sindangbarang… · -7.40, 108.26"_qs}},
        {u"Sindangbarang, West…"_qs, {u"Sindangbarang, West…"_qs, u"-7.40, 108.26"_qs}},
        {u"Sindangbarang…"_qs, {u"Sindangbarang…"_qs, u"-7.40, 108.26"_qs}},
    };
    for (const Case& c : cases) {
        const qreal width = metrics.horizontalAdvance(c.room);
        EXPECT_EQ(platform::text::linesKeepingEnd(twin, metrics, width, end.size()), c.lines) << c.room.toStdString();
    }
    // Only a first word wider than the whole line is cut.
    const qreal narrow = metrics.horizontalAdvance(u"Sindang…"_qs);
    const QStringList cut = platform::text::linesKeepingEnd(twin, metrics, narrow, end.size());
    ASSERT_EQ(cut.size(), 2);
    EXPECT_TRUE(cut[0].endsWith(QChar(0x2026)) && cut[0].size() > 1 && u"Sindangbarang"_qs.startsWith(cut[0].chopped(1)))
        << cut[0].toStdString();
    EXPECT_LE(metrics.horizontalAdvance(cut[0]), narrow);
    // Without a kept end, one line as any other.
    EXPECT_EQ(platform::text::linesKeepingEnd(twin, metrics, narrow, 0),
              QStringList {platform::text::elidedAtWord(twin, metrics, narrow)});
}

} // namespace
