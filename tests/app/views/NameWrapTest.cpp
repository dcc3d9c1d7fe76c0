// A name that wraps never breaks inside the coordinates that tell twins apart, nor inside a zone
// identifier, at any width where they fit on a line; what the label holds, hovers and reads to a screen
// reader stays the text as it was set.
#include "tests/app/views/ViewTesting.hpp"
#include "tests/app/views/WrappedLines.hpp"

#include "app/views/style/NameLabel.hpp"

#include <QAccessible>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Orvessa::NameLabel;

TEST(NameWrap, CoordinatesAndZonesStayWholeOnOneLineAtEveryWidth)
{
    ViewTesting::application();
    const struct {
        QString text;
        QStringList runs; // what must stay on one line
    } cases[] = {
        {QStringLiteral("Kota Administrasi Jakarta Selatan, Daerah Khusus Ibukota Jakarta · 18.62, -99.22"),
         {QStringLiteral("18.62, -99.22")}},
        {QStringLiteral("Valle Huejúcar (Fraccionamiento Popular), Aguascalientes, Mexico · America/Mexico_City"),
         {QStringLiteral("America/Mexico_City")}},
        {QStringLiteral("Port-au-Prince, Ouest, Haiti · America/Port-au-Prince"), {QStringLiteral("America/Port-au-Prince")}},
        {QStringLiteral("Buenos Aires, Argentina · -34.6037, -58.3816 · America/Argentina/Buenos_Aires"),
         {QStringLiteral("-34.6037, -58.3816"), QStringLiteral("America/Argentina/Buenos_Aires")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        NameLabel label;
        label.setWordWrap(true);
        label.setText(c.text);
        // Held, hovered and read as set.
        EXPECT_EQ(label.text(), c.text);
        EXPECT_EQ(label.toolTip(), c.text);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&label);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(QAccessible::Name), c.text);

        const QFontMetrics metrics(label.font());
        int widest = 0;
        for (const QString& run : c.runs) {
            widest = std::max(widest, metrics.horizontalAdvance(run));
        }
        // A run is as narrow as the label gets while it wraps the whole name; narrower, it shortens it.
        EXPECT_GE(label.minimumSizeHint().width(), widest);
        // From a line just wide enough for the widest run or word to one that holds nearly the whole name.
        for (int width = std::max(widest, label.minimumSizeHint().width()); width < metrics.horizontalAdvance(c.text);
             width += 7) {
            label.resize(width, label.heightForWidth(width));
            const QStringList lines = ViewTesting::wrappedLines(label);
            SCOPED_TRACE(width);
            SCOPED_TRACE(lines.join(QStringLiteral(" / ")).toStdString());
            EXPECT_EQ(lines.join(QString()).remove(QChar(u' ')), QString(c.text).remove(QChar(u' ')));
            for (const QString& run : c.runs) {
                EXPECT_TRUE(ViewTesting::onOneLine(lines, run)) << run.toStdString();
            }
            // The label is as high as its lines, so none is cut off.
            EXPECT_GE(label.heightForWidth(width), int(lines.size()) * metrics.height());
        }
    }
}

} // namespace
