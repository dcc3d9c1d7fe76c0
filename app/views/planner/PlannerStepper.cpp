/*
 * Puts two StepButtons side by side and turns their clicks into a stepped(delta) signal without
 * changing value_ itself. The owner applies the delta and calls setValue, which makes a button
 * unavailable at its end of the range and announces real changes to accessibility. requestValue
 * follows the same path for an arbitrary target, emitting only the difference.
 */
#include "app/views/planner/PlannerStepper.hpp"

#include "app/views/style/StepButton.hpp"
#include "app/views/style/StepperAccessible.hpp"

#include <QHBoxLayout>

#include <utility>

namespace Orvessa {

PlannerStepper::PlannerStepper(double minimum, double maximum, double step, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), step_(step), value_(minimum)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    down_ = new StepButton(this);
    down_->setObjectName("stepper.decrement");
    down_->setText(QStringLiteral("−"));
    up_ = new StepButton(this);
    up_->setObjectName("stepper.increment");
    up_->setText(QStringLiteral("+"));
    for (StepButton* button : {down_, up_}) {
        button->setMinimumWidth(28);
        // Holding a button keeps emitting clicked, and each click asks for another step.
        button->setAutoRepeat(true);
        line->addWidget(button);
    }
    connect(down_, &QAbstractButton::clicked, this, &PlannerStepper::stepDown);
    connect(up_, &QAbstractButton::clicked, this, &PlannerStepper::stepUp);
    // value_ already equals minimum, so this only sets availability (the down button becomes
    // unavailable) and announces nothing.
    setValue(minimum);
    StepperAccessible<PlannerStepper>::install();
}

void PlannerStepper::setValue(double value)
{
    // Only a real change is announced, so handing back the same value stays silent.
    const bool changed = value != value_;
    value_ = value;
    down_->setAvailable(value_ > minimum_);
    up_->setAvailable(value_ < maximum_);
    if (changed) {
        StepperAccessible<PlannerStepper>::announceValue(this);
    }
}

void PlannerStepper::setActionNames(const QString& decrease, const QString& increase)
{
    for (auto [button, name] : {std::pair {down_, decrease}, std::pair {up_, increase}}) {
        // Only a name that differs is set, so repeated calls leave the buttons alone.
        if (button->accessibleName() != name) {
            button->setAccessibleName(name);
            button->setToolTip(name);
        }
    }
}

void PlannerStepper::stepDown()
{
    // At the minimum nothing is emitted, which also stops an auto-repeating press there.
    if (value_ > minimum_) {
        emit stepped(-step_);
    }
}

void PlannerStepper::stepUp()
{
    if (value_ < maximum_) {
        emit stepped(step_);
    }
}

void PlannerStepper::requestValue(double value)
{
    const double allowed = steppedValue(value, minimum_, maximum_, step_);
    if (allowed != value_) {
        // With value 10 and an allowed value of 12, this emits +2. When the nearest allowed value
        // is the current one, nothing is emitted.
        emit stepped(allowed - value_);
    }
}

} // namespace Orvessa
