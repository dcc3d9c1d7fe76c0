#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

#include <type_traits>

namespace Orvessa {

// A button that cannot be pressed for the moment without being disabled. Qt hands the focus of a button
// that disables itself to the next control, where the user's next key then lands: Space on a test button
// that disabled itself opened the notification settings, and a second Space on a stepper's "+" at the top
// of its range switched the reminders below it. An unavailable button keeps the focus and its place in the
// Tab order, is drawn as a disabled one with its focus still shown, reads to a screen reader as unavailable,
// and takes no press of any kind: from the pointer, the keyboard, a shortcut or a screen reader.
//
// This is the part that does not depend on the kind of button; FocusKeepingButton adds it to one.
class ButtonAvailability {
public:
    bool isAvailable() const { return available_; }
    // Whether a screen reader hears the button as busy as well (its work runs), and what it hears described
    // while the button is unavailable; nothing adds to Qt's own description.
    virtual bool isBusy() const { return false; }
    virtual QString unavailableDescription() const { return QString(); }

    // Whether `event` presses the button: a click, a key that presses buttons, a shortcut.
    static bool isPress(const QEvent* event);

protected:
    explicit ButtonAvailability(QAbstractButton& button);
    virtual ~ButtonAvailability() = default;
    ButtonAvailability(const ButtonAvailability&) = delete;
    ButtonAvailability& operator=(const ButtonAvailability&) = delete;

    // Makes the button available or not, and tells screen readers that it became so; `alsoChanged` names the
    // states besides "unavailable" that change with it (busy).
    void setAvailable(bool available, QAccessible::State alsoChanged = QAccessible::State());
    // Has the style draw the button as a disabled one, its focus outline kept in its colour so that the
    // focus is seen to stay.
    void drawUnavailable(QStyleOption& option) const;

private:
    QAbstractButton& button_;
    bool available_ = true;
};

// `Button` (QPushButton or QToolButton) with the availability above.
template <class Button>
class FocusKeepingButton : public Button, public ButtonAvailability {
    static_assert(std::is_base_of_v<QPushButton, Button> || std::is_base_of_v<QToolButton, Button>);

public:
    explicit FocusKeepingButton(QWidget* parent = nullptr)
        : Button(parent), ButtonAvailability(static_cast<QAbstractButton&>(*this))
    {
    }

protected:
    bool event(QEvent* event) override
    {
        if (!isAvailable() && isPress(event)) {
            event->accept();
            return true;
        }
        return Button::event(event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        if (isAvailable()) {
            Button::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        if constexpr (std::is_base_of_v<QToolButton, Button>) {
            QStyleOptionToolButton option;
            this->initStyleOption(&option);
            option.activeSubControls = QStyle::SC_None;
            drawUnavailable(option);
            painter.drawComplexControl(QStyle::CC_ToolButton, option);
        } else {
            QStyleOptionButton option;
            this->initStyleOption(&option);
            drawUnavailable(option);
            painter.drawControl(QStyle::CE_PushButton, option);
        }
    }
};

} // namespace Orvessa
