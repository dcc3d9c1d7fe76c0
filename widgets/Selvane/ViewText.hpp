#pragma once

#include "widgets/widgetkit/TextStyle.hpp"
#include "widgets/widgetkit/WidgetText.hpp"

#include <QString>

#include <string>

// Small helpers the widget views share to build their lines of text.
namespace Selvane::ViewText {

inline QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

// One line of text named `objectName` for the host and the tests, shrinking to 75 % before it elides
// when `shrinks`.
inline WidgetKit::WidgetText* line(const QString& objectName, const std::string& text, WidgetKit::TextStyle style,
                                   WidgetKit::TextColor color = WidgetKit::TextColor::primary, bool shrinks = true)
{
    auto* label = new WidgetKit::WidgetText(qt(text), style, color);
    label->setObjectName(objectName);
    if (shrinks) {
        label->setMinimumScaleFactor(0.75);
    }
    return label;
}

inline QFont weighted(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

} // namespace Selvane::ViewText
