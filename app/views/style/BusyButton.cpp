#include "app/views/style/BusyButton.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace Orvessa {

namespace {

// The button's text as read aloud: a lone "&" marks a keyboard shortcut, "&&" is a written "&".
QString spokenText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        result += text.at(i);
    }
    return result;
}

// Qt's own interface for push buttons offers the press while the button is enabled and knows nothing of
// busy; this one reads the busy state and refuses the press while the work runs.
class BusyButtonAccessible final : public QAccessibleWidget {
public:
    explicit BusyButtonAccessible(BusyButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name) {
            return button()->accessibleName().isEmpty() ? spokenText(button()->text()) : button()->accessibleName();
        }
        if (type == QAccessible::Description && button()->isBusy()) {
            return button()->busyDescription();
        }
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        state.defaultButton = button()->isDefault();
        if (button()->isBusy()) {
            state.busy = true;
            state.disabled = true;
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
        if (action == pressAction()) {
            if (pressable()) {
                button()->click();
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    BusyButton* button() const { return static_cast<BusyButton*>(widget()); }
    bool pressable() const { return button()->isEnabled() && !button()->isBusy(); }
};

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& key, QObject* object) -> QAccessibleInterface* {
            if (key == QLatin1String(BusyButton::staticMetaObject.className()) && object && object->isWidgetType()) {
                return new BusyButtonAccessible(static_cast<BusyButton*>(object));
            }
            return nullptr;
        });
        return true;
    }();
    (void)installed;
}

bool isActivation(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Shortcut:
        return true;
    case QEvent::KeyPress:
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

} // namespace

BusyButton::BusyButton(QWidget* parent) : QPushButton(parent)
{
    install();
}

void BusyButton::setBusy(bool busy, const QString& description)
{
    const bool stateChanges = busy != busy_;
    const bool descriptionChanges = busy && description != busyDescription_;
    busy_ = busy;
    busyDescription_ = description;
    if (!stateChanges && !descriptionChanges) {
        return;
    }
    if (busy) {
        // A press under way when the work began ends without a click.
        setDown(false);
    }
    update();
    if (stateChanges) {
        QAccessible::State changed;
        changed.busy = true;
        changed.disabled = true;
        QAccessibleStateChangeEvent stateEvent(this, changed);
        QAccessible::updateAccessibility(&stateEvent);
    }
    QAccessibleEvent described(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}

bool BusyButton::event(QEvent* event)
{
    if (busy_ && isActivation(event)) {
        event->accept();
        return true;
    }
    return QPushButton::event(event);
}

void BusyButton::paintEvent(QPaintEvent* event)
{
    if (!busy_) {
        QPushButton::paintEvent(event);
        return;
    }
    // Drawn as a disabled button is, with the focus still shown where it is.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.state &= ~(QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On);
    option.palette.setCurrentColorGroup(QPalette::Disabled);
    // The focus outline keeps its colour, so that the focus is seen to stay.
    option.palette.setColor(QPalette::Disabled, QPalette::Highlight, palette().color(QPalette::Active, QPalette::Highlight));
    painter.drawControl(QStyle::CE_PushButton, option);
}

} // namespace Orvessa
