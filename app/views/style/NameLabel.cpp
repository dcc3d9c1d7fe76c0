#include "app/views/style/NameLabel.hpp"

#include "platform/text/ToolTip.hpp"
#include "platform/text/WholeRuns.hpp"
#include "platform/text/WordElision.hpp"

#include <QPainter>
#include <QStyle>

#include <algorithm>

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
    // Without a description of its own a screen reader reads the tooltip, which for a name that looks like
    // markup is that name escaped inside a paragraph.
    setAccessibleDescription(text);
}

void NameLabel::setTextIfChanged(const QString& value, qsizetype keptEnd)
{
    if (text() != value || keptEnd_ != keptEnd) {
        setText(value, keptEnd);
    }
}

QString NameLabel::wrappedText() const
{
    if (wrappedFrom_ != text()) {
        wrappedFrom_ = text();
        wrapped_ = platform::text::withWholeRuns(wrappedFrom_);
    }
    return wrapped_;
}

bool NameLabel::joinsRuns() const
{
    return wordWrap() && wrappedText() != text();
}

bool NameLabel::wrapsWhole() const
{
    // A word (or a run kept whole) wider than the whole line would run off its edge: such a name is
    // shortened as on one line.
    return wordWrap() && minimumSizeHint().width() <= width();
}

QSize NameLabel::wrappedSizeForWidth(int width) const
{
    // As QLabel measures plain text that wraps, with the characters that keep the runs whole.
    const QString shown = wrappedText();
    const QFontMetrics metrics = fontMetrics();
    const int align = QStyle::visualAlignment(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
    int horizontalExtra = 2 * margin();
    int verticalExtra = horizontalExtra;
    int indentation = indent();
    if (indentation < 0 && frameWidth() != 0) {
        indentation = metrics.horizontalAdvance(u'x') - 2 * margin();
    }
    if (indentation > 0) {
        if ((align & Qt::AlignLeft) != 0 || (align & Qt::AlignRight) != 0) {
            horizontalExtra += indentation;
        }
        if ((align & Qt::AlignTop) != 0 || (align & Qt::AlignBottom) != 0) {
            verticalExtra += indentation;
        }
    }
    const QMargins contents = contentsMargins();
    const QSize contentsExtra(contents.left() + contents.right(), contents.top() + contents.bottom());
    // Without centring, which only rounds.
    const int flags = (align & ~(Qt::AlignVCenter | Qt::AlignHCenter)) | Qt::TextWordWrap;
    const bool preferred = width < 0;
    if (preferred) {
        width = std::min(metrics.averageCharWidth() * 80, maximumSize().width());
    }
    width -= horizontalExtra + contentsExtra.width();
    QRect bounds = metrics.boundingRect(0, 0, width, 2000, flags, shown);
    // The width it prefers is about the golden ratio, as QLabel's.
    if (preferred && bounds.height() < 4 * metrics.lineSpacing() && bounds.width() > width / 2) {
        bounds = metrics.boundingRect(0, 0, width / 2, 2000, flags, shown);
    }
    if (preferred && bounds.height() < 2 * metrics.lineSpacing() && bounds.width() > width / 4) {
        bounds = metrics.boundingRect(0, 0, width / 4, 2000, flags, shown);
    }
    return (QSize(bounds.width() + horizontalExtra, bounds.height() + verticalExtra) + contentsExtra)
        .expandedTo(minimumSize());
}

QSize NameLabel::sizeHint() const
{
    if (joinsRuns()) {
        return wrappedSizeForWidth(-1);
    }
    return QLabel::sizeHint();
}

int NameLabel::heightForWidth(int width) const
{
    if (joinsRuns()) {
        return wrappedSizeForWidth(width).height();
    }
    return QLabel::heightForWidth(width);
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
    if (joinsRuns()) {
        // As wide as the widest word or run kept whole; as high as the text on one line, or as it
        // prefers to be when that is lower.
        return {wrappedSizeForWidth(0).width(),
                std::min(wrappedSizeForWidth(QWIDGETSIZE_MAX).height(), wrappedSizeForWidth(-1).height())};
    }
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
    if (wrapsWhole() && !joinsRuns()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    if (wrapsWhole()) {
        // Drawn as QLabel draws wrapped plain text, from the characters that keep the runs whole.
        const QString shown = wrappedText();
        const bool rightToLeft = shown.isRightToLeft();
        QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        const int align = QStyle::visualAlignment(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight, alignment());
        if (indent() > 0) {
            if ((align & Qt::AlignLeft) != 0) {
                area.setLeft(area.left() + indent());
            } else if ((align & Qt::AlignRight) != 0) {
                area.setRight(area.right() - indent());
            }
        }
        const int flags = align | Qt::TextWordWrap
                          | (rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
        style()->drawItemText(&painter, area, flags, palette(), isEnabled(), shown, foregroundRole());
        return;
    }
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int align = QStyle::visualAlignment(layoutDirection(), alignment()) | Qt::AlignAbsolute | Qt::TextSingleLine;
    // The ellipsis follows the name's own direction, not the window's: "Santa Cruz…" in a mirrored window too.
    const QString shown = shownText();
    painter.setLayoutDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    style()->drawItemText(&painter, area, align, palette(), isEnabled(), shown, foregroundRole());
}

} // namespace Orvessa
