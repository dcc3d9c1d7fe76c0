#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

#include <algorithm>
#include <cmath>

namespace Orvessa {

// How a screen reader sees a stepper: one spin box with its current value, its range and its step, whose
// value can be raised, lowered or set from the reader. The two buttons stay its children, each named for
// what it does ("Decrease Fajr angle").
//
// `Stepper` is a widget class with value(), minimum(), maximum(), step(), stepDown(), stepUp() and
// requestValue(double), which asks for a value the way a click does.
template <class Stepper>
class StepperAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit StepperAccessible(Stepper* stepper) : QAccessibleWidget(stepper, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // ---- value ----
    QVariant currentValue() const override { return stepper()->value(); }
    void setCurrentValue(const QVariant& value) override
    {
        bool ok = false;
        const double asked = value.toDouble(&ok);
        if (ok && std::isfinite(asked)) {
            stepper()->requestValue(asked);
        }
    }
    QVariant maximumValue() const override { return stepper()->maximum(); }
    QVariant minimumValue() const override { return stepper()->minimum(); }
    QVariant minimumStepSize() const override { return stepper()->step(); }

    // ---- actions ----
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled()) {
            names << increaseAction() << decreaseAction();
        }
        return names;
    }
    void doAction(const QString& action) override
    {
        if (action == increaseAction()) {
            stepper()->stepUp();
        } else if (action == decreaseAction()) {
            stepper()->stepDown();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

    // Announces a new value to whoever listens.
    static void announceValue(Stepper* stepper)
    {
        QAccessibleValueChangeEvent event(stepper, stepper->value());
        QAccessible::updateAccessibility(&event);
    }

    // Makes every `Stepper` appear through this interface; called by the stepper's constructor.
    static void install()
    {
        static const bool installed = [] {
            QAccessible::installFactory([](const QString& key, QObject* object) -> QAccessibleInterface* {
                if (key == QLatin1String(Stepper::staticMetaObject.className()) && object && object->isWidgetType()) {
                    return new StepperAccessible(static_cast<Stepper*>(object));
                }
                return nullptr;
            });
            return true;
        }();
        (void)installed;
    }

private:
    Stepper* stepper() const { return static_cast<Stepper*>(widget()); }
};

// The value of a stepper nearest to `asked` that its range and step allow.
inline double steppedValue(double asked, double minimum, double maximum, double step)
{
    const double steps = step > 0 ? std::round((asked - minimum) / step) : 0;
    return std::clamp(minimum + steps * step, minimum, maximum);
}

} // namespace Orvessa
