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
    QFont fitted = font();
    const double available = contentsRect().width();
    const double natural = QFontMetricsF(fitted).horizontalAdvance(text());
    if (natural <= available || natural <= 0 || minimumScaleFactor_ >= 1.0) {
        return fitted;
    }
    const double scale = std::max(minimumScaleFactor_, available / natural);
    const int size = font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize();
    fitted.setPixelSize(std::max(1, static_cast<int>(std::floor(size * scale))));
    return fitted;
}

QString WidgetText::shownText() const
{
    if (wordWrap()) {
        return text();
    }
    return platform::text::elidedAtWord(text(), QFontMetricsF(fittedFont()), contentsRect().width(), keptEnd_);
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
    painter.drawText(area, static_cast<int>(alignment()) | Qt::TextSingleLine, shownText());
}

} // namespace WidgetKit
