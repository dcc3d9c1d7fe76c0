#pragma once

#include <QWidget>

class QLabel;

namespace Orvessa {

class StepButton;

// A text with a pair of buttons that step a number within a closed range: "−" lowers it by the step,
// "+" raises it, each stopping at its end of the range (the button is unavailable there, keeping the
// focus it may have). The owner shows the value in the text and keeps the value itself; a click only
// reports the value it asks for.
// Screen readers see one spin box named by the text, holding the value, with the two buttons named by
// the owner for what they change.
class ValueStepper final : public QWidget {
    Q_OBJECT

public:
    ValueStepper(double minimum, double maximum, double step, QWidget* parent = nullptr);

    // The text is also the stepper's spoken name.
    void setText(const QString& text);
    QString text() const;
    // The spoken names of the two buttons, in the user's language ("Decrease Fajr angle").
    void setActionNames(const QString& decrease, const QString& increase);
    // Shows this value; announces nothing.
    void setValue(double value);
    double value() const { return value_; }
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double step() const { return step_; }

    // What a click asks for.
    void stepDown();
    void stepUp();
    // Asks for the allowed value nearest to `value`, as a screen reader may.
    void requestValue(double value);

signals:
    // The new value a click asks for (the old value one step further, held within the range).
    void stepped(double value);

private:
    void updateButtons();

    double minimum_;
    double maximum_;
    double step_;
    double value_;
    QLabel* label_;
    StepButton* down_;
    StepButton* up_;
};

} // namespace Orvessa
