/*
 * Makes buttons unavailable without disabling them. ButtonAvailability drops presses, repaints the
 * button and reports the change to screen readers. A factory, installed when the first such button
 * is built, gives each of these buttons an accessibility interface that reads its availability.
 * That interface names the button by its spoken text and reports it as disabled, and perhaps busy,
 * while it is unavailable. It offers or refuses the Press action to match.
 */
#include "app/views/style/FocusKeepingButton.hpp"

#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>

namespace Orvessa {

namespace {

// The button's text as read aloud: a lone "&" marks a keyboard shortcut, "&&" is a written "&".
QString spokenText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    // A trailing lone "&" has no character after it and is kept; "&&Save" gives "&Save" and
    // "&Save" gives "Save".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        result += text.at(i);
    }
    return result;
}

// Qt's own interfaces for buttons offer the press while the button is enabled and know nothing of a button
// that is unavailable while enabled; this one reads that state and refuses the press meanwhile.
class FocusKeepingButtonAccessible final : public QAccessibleWidget {
public:
    FocusKeepingButtonAccessible(QAbstractButton* button, const ButtonAvailability& availability)
        : QAccessibleWidget(button, QAccessible::Button), availability_(availability)
    {
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name) {
            return button()->accessibleName().isEmpty() ? spokenText(button()->text()) : button()->accessibleName();
        }
        if (type == QAccessible::Description && !availability_.isAvailable()
            && !availability_.unavailableDescription().isEmpty()) {
            return availability_.unavailableDescription();
        }
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        if (const auto* push = qobject_cast<const QPushButton*>(button())) {
            state.defaultButton = push->isDefault();
        }
        // An unavailable button reads as disabled, and as busy as well only when its availability
        // says so.
        if (!availability_.isAvailable()) {
            state.disabled = true;
            state.busy = availability_.isBusy();
        }
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (pressable()) {
            names.prepend(pressAction());
        }
        return names;
    }

    void doAction(const QString& action) override
    {
        // Press is never passed on to the base class, so a refused press does nothing at all.
        if (action == pressAction()) {
            if (pressable()) {
                button()->click();
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
    bool pressable() const { return button()->isEnabled() && availability_.isAvailable(); }

    const ButtonAvailability& availability_;
};

void install()
{
    // The static initialiser runs once per process, so however many buttons are built the factory
    // is installed one time.
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& key, QObject* object) -> QAccessibleInterface* {
            // Asked once per class of the object's ancestry; answered for its own class only.
            if (object == nullptr || !object->isWidgetType() || key != QLatin1String(object->metaObject()->className())) {
                return nullptr;
            }
            // Only objects that carry a ButtonAvailability get this interface; any other object
            // falls through to the other factories and Qt's own.
            if (const auto* availability = dynamic_cast<const ButtonAvailability*>(object)) {
                return new FocusKeepingButtonAccessible(static_cast<QAbstractButton*>(object), *availability);
            }
            return nullptr;
        });
        return true;
    }();
    (void)installed;
}

} // namespace

ButtonAvailability::ButtonAvailability(QAbstractButton& button) : button_(button)
{
    install();
}

bool ButtonAvailability::isPress(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    // Shortcut covers the button's mnemonic and any shortcut set on it.
    case QEvent::Shortcut:
        return true;
    case QEvent::KeyPress:
    // Both halves of a key are dropped, so neither the press nor the release reaches the button.
    case QEvent::KeyRelease:
        switch (static_cast<const QKeyEvent*>(event)->key()) {
        case Qt::Key_Space:
        case Qt::Key_Select:
        case Qt::Key_Enter:
        case Qt::Key_Return:
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

void ButtonAvailability::setAvailable(bool available, QAccessible::State alsoChanged)
{
    // Setting the current value again sends no event.
    if (available == available_) {
        return;
    }
    available_ = available;
    if (!available) {
        // A press under way as the button became unavailable ends without a click (and stops repeating).
        button_.setDown(false);
    }
    button_.update();
    QAccessible::State changed = alsoChanged;
    // In a state change event the set flags name what changed, so disabled is set whichever way
    // the availability went.
    changed.disabled = true;
    QAccessibleStateChangeEvent event(&button_, changed);
    QAccessible::updateAccessibility(&event);
}

void ButtonAvailability::drawUnavailable(QStyleOption& option) const
{
    // Clearing hover, sunken and on draws the button flat and unchecked; the focus flag is left,
    // so the style still draws the focus.
    option.state &= ~(QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On);
    // The Disabled group greys the button, but its highlight is set to the active one so that the
    // focus outline keeps its usual colour.
    option.palette.setCurrentColorGroup(QPalette::Disabled);
    option.palette.setColor(QPalette::Disabled, QPalette::Highlight,
                            button_.palette().color(QPalette::Active, QPalette::Highlight));
}

} // namespace Orvessa
