#pragma once

#include <QWidget>

class QToolButton;

namespace Orvessa {

// The two buttons of a stepper, "−" and "+". Announces the step the user asked for; the owner changes
// the value and hands it back, which disables the button that would leave the range.
class PlannerStepper final : public QWidget {
    Q_OBJECT

public:
    PlannerStepper(double minimum, double maximum, double step, QWidget* parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);

signals:
    // -step or +step.
    void stepped(double delta);

private:
    double minimum_;
    double maximum_;
    double step_;
    double value_;
    QToolButton* down_ = nullptr;
    QToolButton* up_ = nullptr;
};

} // namespace Orvessa
