/*
 * Stores and reads a view's privacy and link marks as Qt dynamic properties, and fills its
 * background from the palette.
 */
#include "widgets/widgetkit/WidgetModifiers.hpp"

#include <QVariant>
#include <QWidget>

namespace WidgetKit {

void privacySensitive(QWidget* widget)
{
    widget->setProperty(privacySensitiveProperty, true);
}

bool isPrivacySensitive(const QWidget* widget)
{
    // An unset property reads as false, and widgetURLOf returns an empty string for it.
    return widget->property(privacySensitiveProperty).toBool();
}

void widgetURL(QWidget* root, const QString& url)
{
    root->setProperty(widgetURLProperty, url);
}

QString widgetURLOf(const QWidget* root)
{
    return root->property(widgetURLProperty).toString();
}

void containerBackground(QWidget* root)
{
    root->setBackgroundRole(QPalette::Window);
    root->setAutoFillBackground(true);
}

} // namespace WidgetKit
