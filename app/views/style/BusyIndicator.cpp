/*
 * Draws eight spokes around the centre, the newest darkest, and moves on one spoke every 100 ms
 * while shown, so a full turn takes 800 ms.
 */
#include "app/views/style/BusyIndicator.hpp"

#include <QPainter>
#include <QTimerEvent>

#include <cmath>

namespace Orvessa {

namespace {
constexpr int spokes = 8;
}

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Starting on show and stopping on hide keeps a hidden indicator from waking the event loop.
    timer_.start(100, this);
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_.stop();
}

void BusyIndicator::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timer_.timerId()) {
        step_ = (step_ + 1) % spokes;
        update();
    } else {
        QWidget::timerEvent(event);
    }
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = std::min(width(), height()) / 2.0;
    QColor colour = palette().color(QPalette::WindowText);
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the current step is the darkest; the ones behind it fade.
        const int age = (step_ - i + spokes) % spokes;
        // Alpha falls by 0.1 per step of age: the current spoke is opaque and the one seven steps
        // behind it is at 0.3.
        colour.setAlphaF(1.0f - 0.8f * static_cast<float>(age) / spokes);
        painter.setPen(QPen(colour, radius / 4.0, Qt::SolidLine, Qt::RoundCap));
        // Angle 0 points up and angles grow clockwise, because y grows downwards; at the 16-pixel
        // size each spoke runs from 3.6 to 6.8 pixels out, with a 2-pixel pen.
        const double angle = 2 * M_PI * i / spokes;
        painter.drawLine(QPointF(std::sin(angle) * radius * 0.45, -std::cos(angle) * radius * 0.45),
                         QPointF(std::sin(angle) * radius * 0.85, -std::cos(angle) * radius * 0.85));
    }
}

} // namespace Orvessa
