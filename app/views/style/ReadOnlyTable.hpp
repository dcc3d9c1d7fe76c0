#pragma once

class QTableView;

// Tables that only show, as a screen reader reaches them. Qt offers every table cell the action
// "Toggle", which selects it: in a table that selects nothing and where a click does nothing, that action
// would do nothing either. These tables offer their cells with no action at all. The cells keep their
// names, places and states, their row and column headers, and the table its rows, columns and cells by
// position, laid out as Qt lays them out (a corner, then the column headers, then each row behind its row
// header), so that the view's own focus events still point at the right cell.
namespace Orvessa::ReadOnlyTable {

// Presents `view` so. Call it once per view, with the view's model in place; the view keeps that model.
void present(QTableView& view);

} // namespace Orvessa::ReadOnlyTable
