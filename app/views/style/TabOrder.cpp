#include "app/views/style/TabOrder.hpp"

namespace Orvessa::TabOrder {

std::vector<QWidget*> stopsIn(const QWidget& container)
{
    std::vector<QWidget*> result;
    // Depth first, each parent's children in the order they were made.
    for (QWidget* child : container.findChildren<QWidget*>()) {
        // A widget that hands its focus on to another is reached through that one.
        if ((child->focusPolicy() & Qt::TabFocus) && child->focusProxy() == nullptr) {
            result.push_back(child);
        }
    }
    return result;
}

void chain(const std::vector<QWidget*>& stops)
{
    for (std::size_t i = 1; i < stops.size(); ++i) {
        QWidget::setTabOrder(stops[i - 1], stops[i]);
    }
}

} // namespace Orvessa::TabOrder
