#include "app/views/planner/PlannerStepper.hpp"

#include <QHBoxLayout>
#include <QToolButton>

namespace Orvessa {

PlannerStepper::PlannerStepper(double minimum, double maximum, double step, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), step_(step), value_(minimum)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    down_ = new QToolButton(this);
    down_->setObjectName("stepper.decrement");
    down_->setText(QStringLiteral("−"));
    down_->setAccessibleName(QStringLiteral("−"));
    up_ = new QToolButton(this);
    up_->setObjectName("stepper.increment");
    up_->setText(QStringLiteral("+"));
    up_->setAccessibleName(QStringLiteral("+"));
    for (QToolButton* button : {down_, up_}) {
        button->setMinimumWidth(28);
        button->setAutoRepeat(true);
        line->addWidget(button);
    }
    connect(down_, &QToolButton::clicked, this, [this] { emit stepped(-step_); });
    connect(up_, &QToolButton::clicked, this, [this] { emit stepped(step_); });
    setValue(minimum);
}

void PlannerStepper::setValue(double value)
{
    value_ = value;
    down_->setEnabled(value_ > minimum_);
    up_->setEnabled(value_ < maximum_);
}

} // namespace Orvessa
