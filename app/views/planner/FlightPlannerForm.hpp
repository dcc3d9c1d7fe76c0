#pragma once

#include <QFont>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace Orvessa {
class PlannerStepper;
}

// The pieces the flight planner's grouped form is made of: sections with a header over a rounded panel,
// label-and-control rows, captions and steppers.
namespace Orvessa::PlannerForm {

struct Section {
    QWidget* widget = nullptr;  // the whole section: header and panel
    QLabel* header = nullptr;
    QWidget* panel = nullptr;   // parent of the rows
    QVBoxLayout* rows = nullptr;
};

// A section named `name` (its header named name + ".header").
Section makeSection(QWidget* parent, const char* name);

// The caption font: smaller than the form's text.
QFont captionFont(const QFont& base);
// A wrapping caption: the caption font in the secondary colour.
QLabel* caption(QWidget* parent, const char* name);
// The label at the leading edge, the control at the trailing edge.
QWidget* formRow(QWidget* parent, QLabel* label, QWidget* control);
// A button that removes something: its text in the warning colour.
void destructive(QPushButton* button);

struct Stepper {
    QWidget* row = nullptr;
    QLabel* label = nullptr;
    PlannerStepper* stepper = nullptr;
};
// A label with decrement and increment buttons, for values from `minimum` to `maximum` in `step`s.
Stepper makeStepper(QWidget* parent, const char* name, double minimum, double maximum, double step);

} // namespace Orvessa::PlannerForm
