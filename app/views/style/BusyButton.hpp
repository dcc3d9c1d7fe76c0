#pragma once

#include <QPushButton>
#include <QString>

namespace Orvessa {

// A push button whose work goes on after the press: a city search, a location request, a test
// notification. While that work runs the button is busy instead of disabled: it keeps the focus (a
// disabled button hands the focus to the next control, where the user's next key press would land),
// looks unavailable, reads to a screen reader as busy and unavailable with the busy description, and
// no press of any kind does anything, from the pointer, the keyboard or a screen reader.
class BusyButton final : public QPushButton {
    Q_OBJECT

public:
    explicit BusyButton(QWidget* parent = nullptr);

    bool isBusy() const { return busy_; }
    // `description` is what a screen reader hears of the button while it is busy ("Busy"); a listener on
    // the button hears it as the work begins.
    void setBusy(bool busy, const QString& description);
    const QString& busyDescription() const { return busyDescription_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool busy_ = false;
    QString busyDescription_;
};

} // namespace Orvessa
