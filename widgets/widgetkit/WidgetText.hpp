#pragma once

#include "widgets/widgetkit/TextStyle.hpp"

#include <QLabel>
#include <QStringList>

namespace WidgetKit {

// One line of widget text (or, with word wrap on, a paragraph). When the text does not fit, its font shrinks down to `minimumScaleFactor`
// of its size, and only then is the end elided, at a word. `text()` stays the whole text.
class WidgetText : public QLabel {
public:
    explicit WidgetText(const QString& text, TextStyle style, TextColor color = TextColor::primary,
                        QWidget* parent = nullptr);

    void setMinimumScaleFactor(double factor);
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setTextColor(TextColor color);
    // Lets the text run over as many lines as it needs, growing in height with its width.
    void wrapLines();
    TextColor textColor() const { return color_; }
    // The last `count` characters stay whole when the text is shortened: on the line where that leaves room
    // for the first word, else on a second line of their own (see linesKeepingEnd), the line growing in
    // height to hold it.
    void setKeptEnd(qsizetype count);

    // The font the text is drawn in at the current width.
    QFont fittedFont() const;
    // The text as drawn at the current width: the whole text, or on one line its beginning up to a word
    // and "…"; with a kept end that needs a line of its own, the two lines joined by a line break.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont fittedFont(double available) const;
    QStringList shownLines(const QFont& font, double available) const;

    double minimumScaleFactor_ = 1.0;
    qsizetype keptEnd_ = 0;
    TextColor color_;
};

} // namespace WidgetKit
