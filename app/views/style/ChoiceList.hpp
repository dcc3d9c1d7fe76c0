#pragma once

#include <QModelIndex>

#include <functional>

class QAbstractItemView;
class QComboBox;
class QCompleter;

// Lists whose entries are chosen, as a screen reader reaches them. Qt offers a list entry's one action as
// "Toggle", which only selects it: in a list where a click or Enter chooses the entry, that action would
// choose nothing. These lists offer "Press" on each entry instead, and it chooses the entry as a click or
// Enter does. The entries keep their names, states and places on the screen as Qt gives them.
namespace Orvessa::ChoiceList {

// The screen reader's action on an entry of `view` calls `choose` with the entry's index (in the view's
// model column), once the action's call has returned, as a click is handled. Call it once per view, with
// the view's model in place; the view keeps that model.
void chooseOnAction(QAbstractItemView& view, std::function<void(const QModelIndex&)> choose);

// The same for the list a combo box opens: the action picks the entry as Enter in the open list does, so
// the box changes and says that the user chose.
void chooseOnAction(QComboBox& combo);

// The same for the suggestions a completer pops up under its field: the action takes the suggestion as
// Enter in the open list does, so the completer tells that it was chosen and the list closes.
void chooseOnAction(QCompleter& completer);

} // namespace Orvessa::ChoiceList
