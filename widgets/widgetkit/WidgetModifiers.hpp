#pragma once

#include <QString>

class QWidget;

// The marks a widget's view leaves for its host, as dynamic properties on Qt's own widgets so that they
// read the same on both sides of the plug-in boundary.
namespace WidgetKit {

inline constexpr const char* privacySensitiveProperty = "widgetPrivacySensitive";
inline constexpr const char* widgetURLProperty = "widgetURL";

// The host hides this widget's content while the session is locked.
void privacySensitive(QWidget* widget);
bool isPrivacySensitive(const QWidget* widget);

// Clicking the widget anywhere opens the link.
void widgetURL(QWidget* root, const QString& url);
QString widgetURLOf(const QWidget* root);

// The standard widget background behind the view (the palette's window colour).
void containerBackground(QWidget* root);

} // namespace WidgetKit
