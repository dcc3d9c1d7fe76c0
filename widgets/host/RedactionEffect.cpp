/*
 * Paints the widget it is installed on as the redacted bar rather than its content, and swallows
 * the widget's tooltip events for as long as the effect lives, since the filter is installed when
 * it is made.
 */
#include "widgets/host/RedactionEffect.hpp"

#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace WidgetHost {

RedactionEffect::RedactionEffect(QWidget* widget) : QGraphicsEffect(widget)
{
    widget->installEventFilter(this);
}

bool RedactionEffect::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        return true;
    }
    return QGraphicsEffect::eventFilter(watched, event);
}

void RedactionEffect::draw(QPainter* painter)
{
    // The source's bounds, shrunk by 2 units at top and bottom; drawSource is never called, so
    // none of the content shows through.
    const QRectF area = sourceBoundingRect(Qt::LogicalCoordinates).adjusted(0, 2, 0, -2);
    QColor bar = QPalette().color(QPalette::WindowText);
    bar.setAlphaF(0.2f);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(bar);
    painter->drawRoundedRect(area, 3, 3);
    painter->restore();
}

} // namespace WidgetHost
