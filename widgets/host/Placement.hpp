#pragma once

#include "widgets/widgetkit/WidgetFamily.hpp"

#include <QPoint>
#include <QString>

namespace WidgetHost {

// One widget the user placed on the desktop: which widget, in which size, where.
struct Placement {
    QString id;    // stable for the placement's life, so that moving one widget finds its record
    QString kind;  // the widget's kind ("Orvessa.Schedule")
    WidgetKit::WidgetFamily family = WidgetKit::WidgetFamily::systemSmall;
    QPoint position;

    bool operator==(const Placement&) const = default;
};

} // namespace WidgetHost
