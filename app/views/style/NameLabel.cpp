#include "app/views/style/NameLabel.hpp"

#include "platform/text/ToolTip.hpp"
#include "platform/text/WordElision.hpp"

#include <QPainter>
#include <QStyle>

namespace Orvessa {

NameLabel::NameLabel(ViewStyle::TextStyle style, ViewStyle::Tone tone, QWidget* parent) : ToneLabel(style, tone, parent) {}

NameLabel::NameLabel(const QFont& font, ViewStyle::Tone tone, QWidget* parent) : ToneLabel(font, tone, parent) {}

NameLabel::NameLabel(ViewStyle::Tone tone, QWidget* parent) : ToneLabel(tone, parent) {}

void NameLabel::setText(const QString& text, qsizetype keptEnd)
{
    keptEnd_ = keptEnd;
    QLabel::setText(text);
    setToolTip(platform::text::plainToolTip(text));
    setAccessibleName(text);
}

void NameLabel::setTextIfChanged(const QString& value, qsizetype keptEnd)
{
    if (text() != value || keptEnd_ != keptEnd) {
        setText(value, keptEnd);
    }
}

bool NameLabel::wrapsWhole() const
{
    // A word wider than the whole line would run off its edge: such a name is shortened as on one line.
    return wordWrap() && QLabel::minimumSizeHint().width() <= width();
}

QString NameLabel::shownText() const
{
    if (wrapsWhole()) {
        return text();
    }
    return platform::text::elidedAtWord(text(), QFontMetricsF(font()), contentsRect().width() - 2 * margin(),
                                        keptEnd_);
}

QSize NameLabel::minimumSizeHint() const
{
    if (wordWrap()) {
        return QLabel::minimumSizeHint();
    }
    // Its size hint asks for the whole name on one line; the layout may narrow it as far as it must,
    // and the name then ends at a word.
    const QSize whole = QLabel::minimumSizeHint();
    return {0, whole.height()};
}

void NameLabel::paintEvent(QPaintEvent* event)
{
    if (wrapsWhole()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int align = QStyle::visualAlignment(layoutDirection(), alignment()) | Qt::AlignAbsolute | Qt::TextSingleLine;
    // The ellipsis follows the name's own direction, not the window's: "Santa Cruz…" in a mirrored window too.
    const QString shown = shownText();
    painter.setLayoutDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    style()->drawItemText(&painter, area, align, palette(), isEnabled(), shown, foregroundRole());
}

} // namespace Orvessa
