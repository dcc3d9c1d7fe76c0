#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "services/interfaces/Clock.hpp"
#include "widgets/widgetkit/WidgetText.hpp"

#include <QTimer>

#include <memory>

namespace WidgetKit {

// A text that counts down over the closed interval [lower, upper] as time passes, with hours shown
// ("1:05:09", "0:00:42"): the time left until `upper`, never more than the interval's length and never
// below zero. It redraws itself at every whole second of its clock while it runs.
class TextTimer : public WidgetText {
public:
    TextTimer(Heliq::Date lower, Heliq::Date upper, std::shared_ptr<const platform::Clock> clock, TextStyle style,
              QWidget* parent = nullptr);

    Heliq::Date lowerBound() const { return lower_; }
    Heliq::Date upperBound() const { return upper_; }

    // The text at an instant.
    static QString countdownText(Heliq::Date lower, Heliq::Date upper, Heliq::Date now);

    // Reads the clock, shows the text and waits for the next whole second.
    void refresh();

private:
    Heliq::Date lower_;
    Heliq::Date upper_;
    std::shared_ptr<const platform::Clock> clock_;
    QTimer timer_;
};

} // namespace WidgetKit
