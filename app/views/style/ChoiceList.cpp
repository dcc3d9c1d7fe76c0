#include "app/views/style/ChoiceList.hpp"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>

#include <map>
#include <utility>

namespace Orvessa::ChoiceList {

namespace {

constexpr const char* chooserName = "orvessa.choiceList";

// What choosing means in one view, and the entries a screen reader has been given, each made once so that
// the reader finds the same entry again, and dropped when the rows change. A child of the view.
class Chooser final : public QObject {
public:
    Chooser(QAbstractItemView& view, std::function<void(const QModelIndex&)> choose)
        : QObject(&view), view_(view), choose_(std::move(choose))
    {
        setObjectName(QLatin1String(chooserName));
        QAbstractItemModel* model = view.model();
        connect(model, &QAbstractItemModel::rowsInserted, this, &Chooser::forget);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &Chooser::forget);
        connect(model, &QAbstractItemModel::rowsMoved, this, &Chooser::forget);
        connect(model, &QAbstractItemModel::modelReset, this, &Chooser::forget);
        connect(model, &QAbstractItemModel::layoutChanged, this, &Chooser::forget);
    }
    ~Chooser() override { forget(); }

    static Chooser* of(const QObject* view)
    {
        return view ? dynamic_cast<Chooser*>(
                   view->findChild<QObject*>(QLatin1String(chooserName), Qt::FindDirectChildrenOnly))
                    : nullptr;
    }

    int rowCount() const { return view_.model()->rowCount(view_.rootIndex()); }
    QModelIndex index(int row) const
    {
        const auto* list = qobject_cast<const QListView*>(&view_);
        return view_.model()->index(row, list ? list->modelColumn() : 0, view_.rootIndex());
    }

    QAccessibleInterface* entry(int row);
    int rowOf(const QAccessibleInterface* entry) const
    {
        for (const auto& [row, id] : entries_) {
            if (QAccessible::accessibleInterface(id) == entry) {
                return row;
            }
        }
        return -1;
    }

    // Chooses the entry once the screen reader's call has returned: choosing may close the view's window,
    // and with it the entry the reader is acting on.
    void chooseLater(const QModelIndex& index)
    {
        QMetaObject::invokeMethod(
            this,
            [this, entry = QPersistentModelIndex(index)] {
                if (entry.isValid()) {
                    choose_(entry);
                }
            },
            Qt::QueuedConnection);
    }

    void forget()
    {
        const auto entries = std::exchange(entries_, {});
        for (const auto& [row, id] : entries) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

private:
    QAbstractItemView& view_;
    std::function<void(const QModelIndex&)> choose_;
    std::map<int, QAccessible::Id> entries_;
};

// One entry: named, placed and in the states Qt gives a list entry, with the one action Press.
class EntryAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    EntryAccessible(QAbstractItemView* view, const QModelIndex& index) : view_(view), index_(index) {}

    bool isValid() const override { return view_ && index_.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text type) const override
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
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        const QRect area = view_->visualRect(index_);
        return QRect(view_->viewport()->mapToGlobal(area.topLeft()), area.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QRect shown(view_->viewport()->mapToGlobal(QPoint(0, 0)), view_->viewport()->size());
        state.invisible = !view_->isVisible() || !shown.intersects(rect());
        const Qt::ItemFlags flags = index_.flags();
        state.selectable = state.focusable = flags.testFlag(Qt::ItemIsSelectable);
        state.disabled = !flags.testFlag(Qt::ItemIsEnabled);
        state.selected = view_->selectionModel() != nullptr && view_->selectionModel()->isSelected(index_);
        state.focused = view_->currentIndex() == index_;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        return isValid() && index_.flags().testFlag(Qt::ItemIsEnabled) ? QStringList {pressAction()} : QStringList {};
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && actionNames().contains(action)) {
            if (Chooser* chooser = Chooser::of(view_)) {
                chooser->chooseLater(index_);
            }
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QAbstractItemView> view_;
    QPersistentModelIndex index_;
};

QAccessibleInterface* Chooser::entry(int row)
{
    if (const auto found = entries_.find(row); found != entries_.end()) {
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(found->second)) {
            return known;
        }
    }
    auto* made = new EntryAccessible(&view_, index(row));
    entries_[row] = QAccessible::registerAccessibleInterface(made);
    return made;
}

// The view as a list of its entries, as Qt shows a list view, but with entries that are chosen.
class ListAccessible final : public QAccessibleWidget {
public:
    explicit ListAccessible(QAbstractItemView* view) : QAccessibleWidget(view, QAccessible::List) {}

    int childCount() const override
    {
        const Chooser* chooser = Chooser::of(widget());
        return chooser ? chooser->rowCount() : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        Chooser* chooser = Chooser::of(widget());
        return chooser && index >= 0 && index < chooser->rowCount() ? chooser->entry(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const Chooser* chooser = Chooser::of(widget());
        return chooser ? chooser->rowOf(child) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }
};

void installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            auto* view = qobject_cast<QAbstractItemView*>(object);
            return view != nullptr && Chooser::of(view) != nullptr ? new ListAccessible(view) : nullptr;
        });
        return true;
    }();
    (void)installed;
}

} // namespace

void chooseOnAction(QAbstractItemView& view, std::function<void(const QModelIndex&)> choose)
{
    installFactory();
    new Chooser(view, std::move(choose));
    // A screen reader that has read the view already holds Qt's interface for it: that one gives way.
    QAccessibleInterface* known = QAccessible::queryAccessibleInterface(&view);
    if (known != nullptr && dynamic_cast<ListAccessible*>(known) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
    }
}

void chooseOnAction(QComboBox& combo)
{
    QAbstractItemView* list = combo.view();
    chooseOnAction(*list, [list](const QModelIndex& index) {
        list->setCurrentIndex(index);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &enter);
    });
}

} // namespace Orvessa::ChoiceList
