#pragma once

#include "app/views/style/FocusKeepingButton.hpp"

#include <QToolButton>

namespace Orvessa {

// The "−" or the "+" of a stepper. At its end of the range it is unavailable rather than disabled: the press
// that took the value there leaves the focus on it, and the next one does nothing.
class StepButton final : public FocusKeepingButton<QToolButton> {
    Q_OBJECT

public:
    using FocusKeepingButton::FocusKeepingButton;
    using ButtonAvailability::setAvailable;
};

} // namespace Orvessa
