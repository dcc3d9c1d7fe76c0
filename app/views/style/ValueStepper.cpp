/*
 * Builds a row of a wrapping label followed by a "−" and a "+" button. A click never changes the
 * value: it emits `stepped` with the value it asks for, and the owner answers by calling setValue,
 * which stores the value, updates which buttons are available and, on a real change, sends a
 * value-change event to screen readers. requestValue is the screen reader's path into the same
 * signal.
 */
#include "app/views/style/ValueStepper.hpp"

#include "app/views/style/StepButton.hpp"
#include "app/views/style/StepperAccessible.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <utility>

namespace Orvessa {

ValueStepper::ValueStepper(double minimum, double maximum, double step, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), step_(step), value_(minimum)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(this);
    label_->setObjectName("text");
    label_->setWordWrap(true);
    down_ = new StepButton(this);
    down_->setObjectName("decrement");
    down_->setText(QString::fromUtf8("\u2212"));
    up_ = new StepButton(this);
    up_->setObjectName("increment");
    up_->setText("+");
    row->addWidget(label_, 1);
    row->addWidget(down_);
    row->addWidget(up_);
    connect(down_, &QAbstractButton::clicked, this, &ValueStepper::stepDown);
    connect(up_, &QAbstractButton::clicked, this, &ValueStepper::stepUp);
    // value_ starts at the minimum, so this leaves "−" unavailable until the owner sets a value
    // above it.
    updateButtons();
    // The factory is registered behind a function-local static, so only the first stepper built
    // registers it and later constructors do nothing here.
    StepperAccessible<ValueStepper>::install();
}

void ValueStepper::setText(const QString& text)
{
    if (label_->text() != text) {
        label_->setText(text);
        // The spoken name follows the label, so a screen reader names the spin box by the text
        // that is shown.
        setAccessibleName(text);
    }
}

void ValueStepper::setActionNames(const QString& decrease, const QString& increase)
{
    // Each button is handled the same way, and its tooltip repeats its spoken name.
    for (auto [button, name] : {std::pair {down_, decrease}, std::pair {up_, increase}}) {
        if (button->accessibleName() != name) {
            button->setAccessibleName(name);
            button->setToolTip(name);
        }
    }
}

QString ValueStepper::text() const
{
    return label_->text();
}

void ValueStepper::setValue(double value)
{
    // The change is judged before storing, but the buttons are refreshed either way, since the
    // range end may be reached without a change.
    const bool changed = value != value_;
    value_ = value;
    updateButtons();
    if (changed) {
        StepperAccessible<ValueStepper>::announceValue(this);
    }
}

void ValueStepper::requestValue(double value)
{
    // Snaps to the step grid within the range, e.g. 18.26 with minimum 10, maximum 20 and step 0.5
    // gives round(16.52) = 17 steps, so 18.5; asking for the value already held emits nothing.
    const double allowed = steppedValue(value, minimum_, maximum_, step_);
    if (allowed != value_) {
        emit stepped(allowed);
    }
}

void ValueStepper::stepDown()
{
    // The press at the end of the range does nothing; clamping holds a step that overshoots, e.g.
    // 19.8 + 0.5 asks for 20, not 20.3.
    if (value_ > minimum_) {
        emit stepped(std::clamp(value_ - step_, minimum_, maximum_));
    }
}

void ValueStepper::stepUp()
{
    if (value_ < maximum_) {
        emit stepped(std::clamp(value_ + step_, minimum_, maximum_));
    }
}

void ValueStepper::updateButtons()
{
    down_->setAvailable(value_ > minimum_);
    up_->setAvailable(value_ < maximum_);
}

} // namespace Orvessa
