/*
 * Overlays a rounded outline on a target widget: an event filter on the target places the overlay
 * again, and shows or hides it, on focus changes, resizes and showing.
 */
#include "app/views/style/FocusRing.hpp"

#include <QEvent>
#include <QPainter>

namespace Orvessa {

void FocusRing::attach(QWidget& target)
{
    new FocusRing(target);
}

FocusRing::FocusRing(QWidget& target) : QWidget(&target), target_(target)
{
    setObjectName(QStringLiteral("focusRing"));
    // Mouse events pass through to the target and no background is filled, so only the outline
    // covers it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    target.installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &target_) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::Show:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::follow()
{
    // Only keyboard focus is shown: a click already says where the user is.
    const bool shown = target_.hasFocus() && target_.window()->testAttribute(Qt::WA_KeyboardFocusChange);
    setGeometry(target_.rect());
    if (shown) {
        // Raising puts the ring above the target's other children.
        raise();
    }
    setVisible(shown);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    // A 2-pixel pen centred on a rectangle inset by 1 keeps the stroke inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}

} // namespace Orvessa
