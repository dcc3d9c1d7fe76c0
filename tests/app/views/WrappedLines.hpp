#pragma once

// The lines a wrapping name label lays its text out in, as they read.
#include "app/views/style/NameLabel.hpp"

#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

namespace ViewTesting {

// The lines of `label` at its present width, each without the invisible characters that keep runs whole
// (word joiners) and with no-break spaces read as spaces, so that they compare with the label's text.
inline QStringList wrappedLines(const Orvessa::NameLabel& label)
{
    const QString shown = label.wrappedText();
    QTextLayout layout(shown, label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const qreal width = label.contentsRect().width() - 2 * label.margin();
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString text = shown.mid(line.textStart(), line.textLength());
        text.remove(QChar(0x2060)).replace(QChar(0x00A0), QChar(u' '));
        lines << text;
    }
    layout.endLayout();
    return lines;
}

// Whether `run` stands whole on one of `lines`.
inline bool onOneLine(const QStringList& lines, const QString& run)
{
    for (const QString& line : lines) {
        if (line.contains(run)) {
            return true;
        }
    }
    return false;
}

} // namespace ViewTesting
