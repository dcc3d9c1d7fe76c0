#pragma once

#include <QString>
#include <QTextDocument>

namespace text_test {

// What a tooltip reads: Qt's tooltip label shows rich text whenever the text looks like markup.
inline QString shownToolTip(const QString& toolTip)
{
    QTextDocument document;
    if (Qt::mightBeRichText(toolTip)) {
        document.setHtml(toolTip);
    } else {
        document.setPlainText(toolTip);
    }
    return document.toPlainText();
}

} // namespace text_test
