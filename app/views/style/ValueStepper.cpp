#include "app/views/style/ValueStepper.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace Orvessa {

ValueStepper::ValueStepper(double minimum, double maximum, double step, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), step_(step), value_(minimum)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(this);
    label_->setObjectName("text");
    label_->setWordWrap(true);
    down_ = new QToolButton(this);
    down_->setObjectName("decrement");
    down_->setText(QString::fromUtf8("\u2212"));
    down_->setAccessibleName("Decrement");
    up_ = new QToolButton(this);
    up_->setObjectName("increment");
    up_->setText("+");
    up_->setAccessibleName("Increment");
    row->addWidget(label_, 1);
    row->addWidget(down_);
    row->addWidget(up_);
    connect(down_, &QToolButton::clicked, this, &ValueStepper::stepDown);
    connect(up_, &QToolButton::clicked, this, &ValueStepper::stepUp);
    updateButtons();
}

void ValueStepper::setText(const QString& text)
{
    if (label_->text() != text) {
        label_->setText(text);
    }
}

QString ValueStepper::text() const
{
    return label_->text();
}

void ValueStepper::setValue(double value)
{
    value_ = value;
    updateButtons();
}

void ValueStepper::stepDown()
{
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
    down_->setEnabled(value_ > minimum_);
    up_->setEnabled(value_ < maximum_);
}

} // namespace Orvessa
