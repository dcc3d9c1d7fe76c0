#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace Orvessa {

// A text with a pair of buttons that step a number within a closed range: "−" lowers it by the step,
// "+" raises it, each stopping at its end of the range (the button is disabled there). The owner shows
// the value in the text and keeps the value itself; a click only reports the value it asks for.
class ValueStepper final : public QWidget {
    Q_OBJECT

public:
    ValueStepper(double minimum, double maximum, double step, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    // Shows this value; announces nothing.
    void setValue(double value);
    double value() const { return value_; }
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }

    // What a click asks for.
    void stepDown();
    void stepUp();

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
    QToolButton* down_;
    QToolButton* up_;
};

} // namespace Orvessa
