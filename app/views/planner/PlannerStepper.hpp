#pragma once

#include <QWidget>

namespace Orvessa {

class StepButton;

// The two buttons of a stepper, "−" and "+". Announces the step the user asked for; the owner changes
// the value and hands it back, which makes the button that would leave the range unavailable (keeping
// the focus it may have). Screen readers see one spin box with the value, named by the owner (the label
// beside it), and the two buttons named for what they change.
class PlannerStepper final : public QWidget {
    Q_OBJECT

public:
    PlannerStepper(double minimum, double maximum, double step, QWidget* parent = nullptr);

    double value() const { return value_; }
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double step() const { return step_; }
    void setValue(double value);
    // The spoken names of the two buttons, in the user's language ("Decrease Fajr angle").
    void setActionNames(const QString& decrease, const QString& increase);

    // What a click asks for, and what a screen reader may ask for: the allowed value nearest to `value`.
    void stepDown();
    void stepUp();
    void requestValue(double value);

signals:
    // -step or +step.
    void stepped(double delta);

private:
    double minimum_;
    double maximum_;
    double step_;
    double value_;
    StepButton* down_ = nullptr;
    StepButton* up_ = nullptr;
};

} // namespace Orvessa
