#pragma once

#include <QAccessible>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

#include <functional>
#include <map>

class QAbstractItemView;

// Pieces for views that present their items to screen readers themselves, where Qt's own entries would
// offer an action that does not do what it says: one item's interface as Qt gives it (name, place,
// states), and the interfaces made for one view's items.
namespace Orvessa::ItemAccessible {

// The interfaces a screen reader has been given for the items of one view, each made once so that the
// reader finds the same item again, and dropped when the model's rows, columns or layout change. A child of
// the view, found again by its object name.
class Registry : public QObject {
public:
    Registry(QAbstractItemView& view, const char* name);
    ~Registry() override;

    // The registry of `view` with the object name `name`; null when it has none.
    template <typename T>
    static T* of(const QObject* view, const char* name)
    {
        return view ? dynamic_cast<T*>(view->findChild<QObject*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
                    : nullptr;
    }

    QAbstractItemView& view() const { return view_; }
    // The interface kept under `key`, made by `make` the first time (and again once it was dropped).
    QAccessibleInterface* interface(int key, const std::function<QAccessibleInterface*()>& make);
    // The key of an interface made here; -1 for any other.
    int keyOf(const QAccessibleInterface* made) const;
    void forget();

private:
    QAbstractItemView& view_;
    std::map<int, QAccessible::Id> made_;
};

// Makes the interface that Qt already gave a screen reader for `view`, if any, give way to the one a
// factory installed for it now gives. `ours` tells the new kind apart.
void replaceKnownInterface(QAbstractItemView& view, const std::function<bool(QAccessibleInterface*)>& ours);

// Has screen readers meet `view`, which holds a registry of the kind `Kind` (found by Kind::of), through
// an `Accessible` from now on: a factory, installed once for the kind, makes one for every such view, and
// the interface Qt may already have handed out for `view` gives way to it.
template <typename Accessible, typename Kind, typename View>
void presentThrough(View& view)
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            auto* candidate = qobject_cast<View*>(object);
            return candidate != nullptr && Kind::of(candidate) != nullptr ? new Accessible(candidate) : nullptr;
        });
        return true;
    }();
    (void)installed;
    replaceKnownInterface(view, [](QAccessibleInterface* known) { return dynamic_cast<Accessible*>(known) != nullptr; });
}

// One item of a view: named by its accessible text (its display text without one), placed where the view
// shows it, in the states its flags, the selection and the current index give it, with no children and
// no action. Subclasses add the role's own interfaces.
class Item : public QAccessibleInterface {
public:
    Item(QAbstractItemView* view, const QModelIndex& index, QAccessible::Role role);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return role_; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::State state() const override;

protected:
    QAbstractItemView* view() const { return view_.data(); }
    const QPersistentModelIndex& index() const { return index_; }

private:
    QPointer<QAbstractItemView> view_;
    QPersistentModelIndex index_;
    QAccessible::Role role_;
};

} // namespace Orvessa::ItemAccessible
