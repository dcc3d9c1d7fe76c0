#include "app/views/style/ChoiceList.hpp"

#include "app/views/style/ItemAccessible.hpp"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListView>
#include <QPersistentModelIndex>

#include <utility>

namespace Orvessa::ChoiceList {

namespace {

constexpr const char* chooserName = "orvessa.choiceList";

// What choosing means in one view, beside the entries a screen reader has been given.
class Chooser final : public ItemAccessible::Registry {
public:
    Chooser(QAbstractItemView& view, std::function<void(const QModelIndex&)> choose)
        : Registry(view, chooserName), choose_(std::move(choose))
    {
    }

    static Chooser* of(const QObject* view) { return Registry::of<Chooser>(view, chooserName); }

    int rowCount() const { return view().model()->rowCount(view().rootIndex()); }
    QModelIndex index(int row) const
    {
        const auto* list = qobject_cast<const QListView*>(&view());
        return view().model()->index(row, list ? list->modelColumn() : 0, view().rootIndex());
    }

    QAccessibleInterface* entry(int row);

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

private:
    std::function<void(const QModelIndex&)> choose_;
};

// One entry: named, placed and in the states Qt gives a list entry, with the one action Press.
class EntryAccessible final : public ItemAccessible::Item, public QAccessibleActionInterface {
public:
    EntryAccessible(QAbstractItemView* view, const QModelIndex& index) : Item(view, index, QAccessible::ListItem) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        return isValid() && index().flags().testFlag(Qt::ItemIsEnabled) ? QStringList {pressAction()} : QStringList {};
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && actionNames().contains(action)) {
            if (Chooser* chooser = Chooser::of(view())) {
                chooser->chooseLater(index());
            }
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* Chooser::entry(int row)
{
    return interface(row, [this, row] { return new EntryAccessible(&view(), index(row)); });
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
        return chooser ? chooser->keyOf(child) : -1;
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

} // namespace

void chooseOnAction(QAbstractItemView& view, std::function<void(const QModelIndex&)> choose)
{
    new Chooser(view, std::move(choose));
    ItemAccessible::presentThrough<ListAccessible, Chooser>(view);
}

namespace {

// An open list whose entry is chosen by Enter, as the keyboard does it: its owner handles the key.
void chooseByEnter(QAbstractItemView& list)
{
    chooseOnAction(list, [list = &list](const QModelIndex& index) {
        list->setCurrentIndex(index);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &enter);
    });
}

} // namespace

void chooseOnAction(QComboBox& combo)
{
    chooseByEnter(*combo.view());
}

void chooseOnAction(QCompleter& completer)
{
    chooseByEnter(*completer.popup());
}

} // namespace Orvessa::ChoiceList
