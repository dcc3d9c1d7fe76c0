#pragma once

#include "app/views/style/FocusKeepingButton.hpp"

#include <QPushButton>
#include <QString>

namespace Orvessa {

// A push button whose work goes on after the press: a city search, a location request, a test
// notification. While that work runs the button is busy: unavailable without being disabled, so that it
// keeps the focus (see ButtonAvailability), and read to a screen reader as busy too, with the busy
// description.
class BusyButton final : public FocusKeepingButton<QPushButton> {
    Q_OBJECT

public:
    explicit BusyButton(QWidget* parent = nullptr);

    bool isBusy() const override { return busy_; }
    // `description` is what a screen reader hears of the button while it is busy ("Busy"); a listener on
    // the button hears it as the work begins.
    void setBusy(bool busy, const QString& description);
    const QString& busyDescription() const { return busyDescription_; }
    QString unavailableDescription() const override { return busy_ ? busyDescription_ : QString(); }

private:
    bool busy_ = false;
    QString busyDescription_;
};

} // namespace Orvessa
