/*
 * Presents a read-only QTableView to screen readers through a TableAccessible that a factory makes
 * once the view holds a Cells registry, which present() adds first. Cells numbers every child by
 * its layout position and makes a HeaderAccessible or CellAccessible the first time a position is
 * asked for. The table's child, cell and header queries all go through that registry, so each
 * cell, header or corner is one interface until a model change makes the table forget them all.
 * Cells report their headers, span and selection but offer no action, and the table refuses every
 * request to select.
 */
#include "app/views/style/ReadOnlyTable.hpp"

#include "app/views/style/ItemAccessible.hpp"

#include <QAccessibleWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>

#include <algorithm>

namespace Orvessa::ReadOnlyTable {

namespace {

// Object name under which the registry is a direct child of its view; Cells::of finds it by this
// name alone.
constexpr const char* cellsName = "orvessa.readOnlyTable";

// The table's children by their position: the corner, the column headers, then each row's header and
// cells, in rows one wider than the model's. The view's headers count even while hidden, as in Qt's
// layout, which the view's focus events are numbered by.
class Cells final : public ItemAccessible::Registry {
public:
    explicit Cells(QTableView& view) : Registry(view, cellsName) {}

    static Cells* of(const QObject* view) { return Registry::of<Cells>(view, cellsName); }

    QTableView& table() const { return static_cast<QTableView&>(view()); }
    // Counts are taken under the view's root index, so a table showing a subtree counts that
    // subtree's rows and columns.
    int rowCount() const { return table().model()->rowCount(table().rootIndex()); }
    int columnCount() const { return table().model()->columnCount(table().rootIndex()); }
    // One extra row for the column headers and one extra column for the row headers: 3 rows by 2
    // columns give 4 × 3 = 12 children.
    int childCount() const { return (rowCount() + 1) * (columnCount() + 1); }
    // Row -1 holds the corner and column headers, column -1 the row headers: with 2 columns, cell
    // (1, 0) is at 2 × 3 + 0 + 1 = 7 and the corner (-1, -1) at 0.
    int position(int row, int column) const { return (row + 1) * (columnCount() + 1) + column + 1; }

    // The child at `position` (model row and column one less than its row and column in the layout).
    QAccessibleInterface* child(int position);
    QAccessibleInterface* cell(int row, int column)
    {
        // Only model cells are reached here; headers and the corner are reached only by position.
        return row >= 0 && row < rowCount() && column >= 0 && column < columnCount() ? child(this->position(row, column))
                                                                                     : nullptr;
    }
    // The header of a row or column as a list of one, or none while the header is hidden.
    QList<QAccessibleInterface*> header(Qt::Orientation orientation, int section)
    {
        // A header the view hides yields an empty list, so screen readers are not pointed at it;
        // its position still exists in the layout.
        const QHeaderView* shown = orientation == Qt::Horizontal ? table().horizontalHeader() : table().verticalHeader();
        if (shown == nullptr || shown->isHidden()) {
            return {};
        }
        // A column header sits at position section + 1, a row header at (section + 1) ×
        // (columnCount + 1), the first place in its row.
        return {child(orientation == Qt::Horizontal ? position(-1, section) : position(section, -1))};
    }
};

// A column or row header (`section` -1: the corner where they meet), named by the model's header text.
class HeaderAccessible final : public QAccessibleInterface {
public:
    HeaderAccessible(QTableView* view, Qt::Orientation orientation, int section)
        : view_(view), orientation_(orientation), section_(section)
    {
    }

    // Becomes invalid once the view is destroyed, since view_ is a QPointer that then reads null.
    bool isValid() const override { return view_ != nullptr; }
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
    QAccessible::Role role() const override
    {
        // The corner is a pane with no name and no place; real sections are column or row headers
        // by orientation.
        return section_ < 0 ? QAccessible::Pane
               : orientation_ == Qt::Horizontal ? QAccessible::ColumnHeader
                                                : QAccessible::RowHeader;
    }
    QString text(QAccessible::Text type) const override
    {
        // Only the name is given, taken from the model's display-role header data for the section.
        if (!isValid() || section_ < 0 || type != QAccessible::Name) {
            return {};
        }
        return view_->model()->headerData(section_, orientation_, Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const QHeaderView* header = this->header();
        if (header == nullptr || section_ < 0) {
            return {};
        }
        // The section's offset in the header's viewport, which follows scrolling, is mapped to
        // screen coordinates as accessibility rects require.
        const int start = header->sectionViewportPosition(section_);
        const QRect area = orientation_ == Qt::Horizontal
                               ? QRect(start, 0, header->sectionSize(section_), header->height())
                               : QRect(0, start, header->width(), header->sectionSize(section_));
        return QRect(header->viewport()->mapToGlobal(area.topLeft()), area.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QHeaderView* header = this->header();
        state.invalid = !isValid();
        // Invisible while the view's header is gone or hidden, for the corner, and for a section
        // the header hides.
        state.invisible = header == nullptr || !header->isVisible() || section_ < 0 || header->isSectionHidden(section_);
        return state;
    }

private:
    const QHeaderView* header() const
    {
        if (!view_) {
            return nullptr;
        }
        return orientation_ == Qt::Horizontal ? view_->horizontalHeader() : view_->verticalHeader();
    }

    QPointer<QTableView> view_;
    Qt::Orientation orientation_;
    int section_;
};

// One cell: its name, place and states, its headers and its place in the table, and no action.
class CellAccessible final : public ItemAccessible::Item, public QAccessibleTableCellInterface {
public:
    CellAccessible(QTableView* view, const QModelIndex& index) : Item(view, index, QAccessible::Cell) {}

    // Only the table-cell interface is added here, so a reader asking for an action interface gets
    // none.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    // Read from the item's state, which reflects the view's selection model.
    bool isSelected() const override { return state().selected; }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        // Headers come from the same registry, so a cell's header is the very interface the table
        // lists at that header's position.
        Cells* cells = isValid() ? Cells::of(view()) : nullptr;
        return cells ? cells->header(Qt::Horizontal, index().column()) : QList<QAccessibleInterface*> {};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override
    {
        Cells* cells = isValid() ? Cells::of(view()) : nullptr;
        return cells ? cells->header(Qt::Vertical, index().row()) : QList<QAccessibleInterface*> {};
    }
    int columnIndex() const override { return index().column(); }
    int rowIndex() const override { return index().row(); }
    int columnExtent() const override
    {
        // A cell with no span counts as one column; an invalid cell also reports 1.
        return isValid() ? std::max(1, tableView()->columnSpan(index().row(), index().column())) : 1;
    }
    int rowExtent() const override
    {
        return isValid() ? std::max(1, tableView()->rowSpan(index().row(), index().column())) : 1;
    }
    // The table is whatever the item reports as its parent.
    QAccessibleInterface* table() const override { return parent(); }

private:
    QTableView* tableView() const { return static_cast<QTableView*>(view()); }
};

QAccessibleInterface* Cells::child(int position)
{
    // Positions outside the current layout give null instead of an interface with out-of-range
    // indices.
    if (position < 0 || position >= childCount()) {
        return nullptr;
    }
    // Made once per position; later calls return the kept interface until forget() drops them all.
    return interface(position, [this, position]() -> QAccessibleInterface* {
        // Inverse of position(): with 2 columns, position 7 gives row 7 / 3 - 1 = 1 and column 7 %
        // 3 - 1 = 0.
        const int row = position / (columnCount() + 1) - 1;
        const int column = position % (columnCount() + 1) - 1;
        // Covers the corner too: position 0 gives row -1 and column -1, a horizontal header of
        // section -1.
        if (row < 0) {
            return new HeaderAccessible(&table(), Qt::Horizontal, column);
        }
        if (column < 0) {
            return new HeaderAccessible(&table(), Qt::Vertical, row);
        }
        return new CellAccessible(&table(), table().model()->index(row, column, table().rootIndex()));
    });
}

// The view as a table of those children.
class TableAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // Holds no state of its own; every count and child is asked of the registry found on the
    // widget, so without one the table reports no children.
    explicit TableAccessible(QTableView* view) : QAccessibleWidget(view, QAccessible::Table) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override
    {
        const Cells* cells = Cells::of(widget());
        return cells ? cells->childCount() : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        Cells* cells = Cells::of(widget());
        return cells ? cells->child(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const Cells* cells = Cells::of(widget());
        // Only interfaces made by the registry have an index; any other gets -1.
        return cells ? cells->keyOf(child) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Screen coordinates are mapped into the viewport because indexAt works in viewport
        // coordinates; a point on a header or outside the cells finds nothing.
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        // Reports the current cell only while the view itself has focus, matching what the view's
        // own focus events point at.
        return view()->hasFocus() && current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
    }

    // ---- the table ----

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Model row and column, translated to a layout position by the registry, which also rejects
    // out-of-range values.
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        Cells* cells = Cells::of(widget());
        return cells ? cells->cell(row, column) : nullptr;
    }
    int rowCount() const override
    {
        const Cells* cells = Cells::of(widget());
        return cells ? cells->rowCount() : 0;
    }
    int columnCount() const override
    {
        const Cells* cells = Cells::of(widget());
        return cells ? cells->columnCount() : 0;
    }
    // Descriptions come from the model's header data even while the view hides that header.
    QString columnDescription(int column) const override
    {
        return view()->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    QString rowDescription(int row) const override
    {
        return view()->model()->headerData(row, Qt::Vertical, Qt::DisplayRole).toString();
    }

    // What the view has selected, which in a table that only shows is nothing; nothing is selected from
    // here either, as a click selects nothing.
    int selectedCellCount() const override { return int(selectedCells().size()); }
    // Indices the registry rejects are left out instead of added as null.
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        if (const QItemSelectionModel* selection = view()->selectionModel()) {
            for (const QModelIndex& index : selection->selectedIndexes()) {
                if (QAccessibleInterface* cell = cellAt(index.row(), index.column())) {
                    cells << cell;
                }
            }
        }
        return cells;
    }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<int> selectedColumns() const override
    {
        QList<int> columns;
        if (const QItemSelectionModel* selection = view()->selectionModel()) {
            for (const QModelIndex& index : selection->selectedColumns()) {
                columns << index.column();
            }
        }
        return columns;
    }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (const QItemSelectionModel* selection = view()->selectionModel()) {
            for (const QModelIndex& index : selection->selectedRows()) {
                rows << index.row();
            }
        }
        return rows;
    }
    bool isColumnSelected(int column) const override { return selectedColumns().contains(column); }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    // Selecting through the accessibility interface is refused for rows and columns alike.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    void modelChange(QAccessibleTableModelChangeEvent*) override
    {
        // The model's shape changed, so kept interfaces may sit at stale positions; dropping them
        // lets each position be made afresh.
        if (Cells* cells = Cells::of(widget())) {
            cells->forget();
        }
    }

private:
    QTableView* view() const { return static_cast<QTableView*>(widget()); }
};

} // namespace

void present(QTableView& view)
{
    // The registry must exist before presentThrough runs: the factory only makes a TableAccessible
    // for a view where Cells::of finds one.
    new Cells(view);
    // Installs the factory once for TableAccessible and has any interface Qt already made for this
    // view give way to one of that kind.
    ItemAccessible::presentThrough<TableAccessible, Cells>(view);
}

} // namespace Orvessa::ReadOnlyTable
