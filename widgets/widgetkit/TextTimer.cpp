/*
 * Shows a countdown that reschedules itself: refresh reads the clock, sets the text from
 * countdownText and arms a single-shot timer for the next change of second, stopping once upper is
 * reached.
 */
#include "widgets/widgetkit/TextTimer.hpp"

#include <algorithm>
#include <cmath>

namespace WidgetKit {

TextTimer::TextTimer(Heliq::Date lower, Heliq::Date upper, std::shared_ptr<const platform::Clock> clock,
                     TextStyle style, QWidget* parent)
    : WidgetText(QString(), style, TextColor::primary, parent), lower_(lower), upper_(upper), clock_(std::move(clock))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &TextTimer::refresh);
    refresh();
}

QString TextTimer::countdownText(Heliq::Date lower, Heliq::Date upper, Heliq::Date now)
{
    const double length = std::max(0.0, upper - lower);
    // Clamped to the interval: with lower 0, upper 100 and now 10.75, left is 89.25, rounded up to
    // 90 seconds and shown as "0:01:30".
    const double left = std::clamp(upper - now, 0.0, length);
    // A countdown shows a second until that second has fully passed.
    const auto seconds = static_cast<long long>(std::ceil(left));
    const long long hours = seconds / 3600;
    const long long minutes = seconds / 60 % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void TextTimer::refresh()
{
    const Heliq::Date now = clock_->now();
    setText(countdownText(lower_, upper_, now));
    if (now >= upper_) {
        return;
    }
    // Wake just after the next change of the shown second.
    const double untilChange = (upper_ - now) - std::floor(upper_ - now);
    const int milliseconds = static_cast<int>(std::ceil((untilChange > 0 ? untilChange : 1.0) * 1000.0)) + 5;
    timer_.start(milliseconds);
}

} // namespace WidgetKit
