/*
 * Keeps a push button's busy state and busy description, and tells screen readers when the button
 * turns busy or idle and when its description changes while it is busy.
 */
#include "app/views/style/BusyButton.hpp"

namespace Orvessa {

BusyButton::BusyButton(QWidget* parent) : FocusKeepingButton<QPushButton>(parent) {}

void BusyButton::setBusy(bool busy, const QString& description)
{
    const bool stateChanges = busy != busy_;
    // A new description counts as a change only while busy, since it is read at no other time.
    const bool descriptionChanges = busy && description != busyDescription_;
    busy_ = busy;
    busyDescription_ = description;
    if (!stateChanges && !descriptionChanges) {
        return;
    }
    if (stateChanges) {
        QAccessible::State busyState;
        busyState.busy = true;
        setAvailable(!busy, busyState);
    }
    QAccessibleEvent described(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}

} // namespace Orvessa
