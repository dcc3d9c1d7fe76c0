/*
 * Gives item views accessible entries. A Registry is a named child object of the view. It hands
 * out one registered interface per key and builds each one on demand. It drops all of them
 * whenever the model's rows, columns or layout change, since a key would then name another entry.
 * Item is such an entry: it reads its name, description, place and states from its model index and
 * the view. replaceKnownInterface removes an interface Qt already made for the view so that a new
 * one can take its place.
 */
#include "app/views/style/ItemAccessible.hpp"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <utility>

namespace Orvessa::ItemAccessible {

Registry::Registry(QAbstractItemView& view, const char* name) : QObject(&view), view_(view)
{
    setObjectName(QLatin1String(name));
    QAbstractItemModel* model = view.model();
    // Only the model in place at construction is followed; each of its structural signals empties
    // the registry.
    connect(model, &QAbstractItemModel::rowsInserted, this, &Registry::forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &Registry::forget);
    connect(model, &QAbstractItemModel::rowsMoved, this, &Registry::forget);
    connect(model, &QAbstractItemModel::columnsInserted, this, &Registry::forget);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &Registry::forget);
    connect(model, &QAbstractItemModel::columnsMoved, this, &Registry::forget);
    connect(model, &QAbstractItemModel::modelReset, this, &Registry::forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, &Registry::forget);
}

Registry::~Registry()
{
    forget();
}

QAccessibleInterface* Registry::interface(int key, const std::function<QAccessibleInterface*()>& make)
{
    if (const auto found = made_.find(key); found != made_.end()) {
        // A cached id whose interface Qt has since deleted yields null, and a new interface is
        // made under the same key.
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(found->second)) {
            return known;
        }
    }
    QAccessibleInterface* made = make();
    // Qt owns the registered interface; the registry keeps only its id.
    made_[key] = QAccessible::registerAccessibleInterface(made);
    return made;
}

int Registry::keyOf(const QAccessibleInterface* made) const
{
    // A linear search; an interface not made by this registry gives -1.
    for (const auto& [key, id] : made_) {
        if (QAccessible::accessibleInterface(id) == made) {
            return key;
        }
    }
    return -1;
}

void Registry::forget()
{
    // The map is emptied before any deletion, so a lookup made meanwhile finds no stale id.
    const auto made = std::exchange(made_, {});
    for (const auto& [key, id] : made) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

void replaceKnownInterface(QAbstractItemView& view, const std::function<bool(QAccessibleInterface*)>& ours)
{
    // A screen reader that has read the view already holds Qt's interface for it: that one gives way.
    QAccessibleInterface* known = QAccessible::queryAccessibleInterface(&view);
    // An interface the caller recognises as its own is left in place.
    if (known != nullptr && !ours(known)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
    }
}

Item::Item(QAbstractItemView* view, const QModelIndex& index, QAccessible::Role role)
    : view_(view), index_(index), role_(role)
{
}

bool Item::isValid() const
{
    return view_ && index_.isValid();
}

QWindow* Item::window() const
{
    return view_ ? view_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* Item::parent() const
{
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
}

QString Item::text(QAccessible::Text type) const
{
    if (!isValid()) {
        return {};
    }
    switch (type) {
    case QAccessible::Name: {
        const QString spoken = index_.data(Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? index_.data(Qt::DisplayRole).toString() : spoken;
    }
    case QAccessible::Description: return index_.data(Qt::AccessibleDescriptionRole).toString();
    default: return {};
    }
}

QRect Item::rect() const
{
    if (!isValid()) {
        return {};
    }
    const QRect area = view_->visualRect(index_);
    return QRect(view_->viewport()->mapToGlobal(area.topLeft()), area.size());
}

QAccessible::State Item::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const QRect shown(view_->viewport()->mapToGlobal(QPoint(0, 0)), view_->viewport()->size());
    // An item scrolled out of the viewport reads as invisible, as does every item of a hidden
    // view.
    state.invisible = !view_->isVisible() || !shown.intersects(rect());
    const Qt::ItemFlags flags = index_.flags();
    // The keyboard reaches an item it may select; it counts as selectable only where the view selects.
    state.focusable = flags.testFlag(Qt::ItemIsSelectable);
    state.selectable = state.focusable && view_->selectionMode() != QAbstractItemView::NoSelection;
    state.disabled = !flags.testFlag(Qt::ItemIsEnabled);
    state.selected = view_->selectionModel() != nullptr && view_->selectionModel()->isSelected(index_);
    // Focused follows the current index, whether or not the view holds the focus.
    state.focused = view_->currentIndex() == index_;
    return state;
}

} // namespace Orvessa::ItemAccessible
