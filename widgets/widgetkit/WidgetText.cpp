/*
 * Draws a QLabel's text itself, after shrinking the font to fit the width and splitting or
 * shortening the text through linesKeepingEnd. fittedFont picks the size and shownLines picks what
 * is shown. paintEvent, heightForWidth and shownText all run this same pair, so the layout height
 * and the drawn lines agree. In word-wrap mode shownLines leaves the text whole, and size and
 * height come from QLabel.
 */
#include "widgets/widgetkit/WidgetText.hpp"

#include "platform/text/WordElision.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace WidgetKit {

WidgetText::WidgetText(const QString& text, TextStyle style, TextColor color, QWidget* parent)
    : QLabel(text, parent), color_(color)
{
    setFont(WidgetKit::font(style));
    // A single unwrapped line keeps a fixed height; setKeptEnd and wrapLines replace this policy.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void WidgetText::setMinimumScaleFactor(double factor)
{
    minimumScaleFactor_ = factor;
    updateGeometry();
    update();
}

void WidgetText::setTextColor(TextColor color)
{
    color_ = color;
    update();
}

void WidgetText::setKeptEnd(qsizetype count)
{
    keptEnd_ = count;
    // With word wrap on, the policy that wrapLines set is kept.
    if (!wordWrap()) {
        // One line or two, as the width allows: the layout asks for the height at each width (and a fixed
        // height would hold it to one line).
        QSizePolicy policy(QSizePolicy::Preferred, count > 0 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
        policy.setHeightForWidth(count > 0);
        setSizePolicy(policy);
    }
    updateGeometry();
    update();
}

void WidgetText::wrapLines()
{
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    updateGeometry();
}

QFont WidgetText::fittedFont() const
{
    return fittedFont(contentsRect().width());
}

QFont WidgetText::fittedFont(double available) const
{
    QFont fitted = font();
    const double natural = QFontMetricsF(fitted).horizontalAdvance(text());
    // Fitting text, empty text, or a factor of 1 or more keep the font as it is.
    if (natural <= available || natural <= 0 || minimumScaleFactor_ >= 1.0) {
        return fitted;
    }
    // With 200 pixels of text in 150, a 13-pixel font and factor 0.5, the scale is 0.75 and the
    // size becomes 9; in 50 pixels the floor of 0.5 gives 6.
    const double scale = std::max(minimumScaleFactor_, available / natural);
    // A font set in points has pixelSize -1, so the resolved size is taken from QFontInfo.
    const int size = font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize();
    fitted.setPixelSize(std::max(1, static_cast<int>(std::floor(size * scale))));
    return fitted;
}

QStringList WidgetText::shownLines(const QFont& font, double available) const
{
    if (wordWrap()) {
        return {text()};
    }
    return platform::text::linesKeepingEnd(text(), QFontMetricsF(font), available, keptEnd_);
}

QString WidgetText::shownText() const
{
    return shownLines(fittedFont(), contentsRect().width()).join(QLatin1Char('\n'));
}

bool WidgetText::hasHeightForWidth() const
{
    return (keptEnd_ > 0 && !wordWrap()) || QLabel::hasHeightForWidth();
}

int WidgetText::heightForWidth(int width) const
{
    if (wordWrap() || keptEnd_ <= 0) {
        return QLabel::heightForWidth(width);
    }
    const QMargins margins = contentsMargins();
    const double available = width - margins.left() - margins.right();
    const QFont fitted = fittedFont(available);
    const auto lines = static_cast<int>(shownLines(fitted, available).size());
    const QFontMetrics metrics(fitted);
    // Two shown lines need one font height plus one line spacing, with the margins added.
    return margins.top() + margins.bottom() + metrics.height() + (lines - 1) * metrics.lineSpacing();
}

QSize WidgetText::sizeHint() const
{
    if (wordWrap()) {
        return QLabel::sizeHint();
    }
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 1, metrics.height()};
}

QSize WidgetText::minimumSizeHint() const
{
    if (wordWrap()) {
        return QLabel::minimumSizeHint();
    }
    // The layout may squeeze a line down to nothing: shrinking and eliding take care of the rest.
    return {0, QFontMetrics(font()).height()};
}

void WidgetText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont fitted = fittedFont();
    painter.setFont(fitted);
    painter.setPen(color(color_, palette()));
    const QRect area = contentsRect();
    if (wordWrap()) {
        painter.drawText(area, static_cast<int>(alignment()) | Qt::TextWordWrap, text());
        return;
    }
    const QStringList lines = shownLines(fitted, area.width());
    // TextSingleLine is set only for one line, so the break between two kept-end lines is
    // honoured.
    painter.drawText(area, static_cast<int>(alignment()) | (lines.size() == 1 ? Qt::TextSingleLine : 0),
                     lines.join(QLatin1Char('\n')));
}

} // namespace WidgetKit
