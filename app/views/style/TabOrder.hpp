#pragma once

#include <QWidget>

#include <vector>

namespace Orvessa::TabOrder {

// Widgets made after their screen, such as rows filled in later, join the end of the window's Tab chain,
// wherever they stand. These put them back where the screen shows them.

// The widgets inside `container` that the Tab key stops at, in the order they were made: a container's
// rows are made from top to bottom, each from leading to trailing.
std::vector<QWidget*> stopsIn(const QWidget& container);

// Chains the widgets in this order; what came after the last one still follows it.
void chain(const std::vector<QWidget*>& stops);

} // namespace Orvessa::TabOrder
