#pragma once

#include "PrayerCore/Localization/AppLanguage.hpp"

#include <QString>

class QWidget;

namespace Selvane {

// What both widget views wrap around their content: the standard container background, the locale and
// writing direction of the view language, and the link a click opens. The content sits centred
// vertically inside the widget's margins.
void widgetBody(QWidget* root, QWidget* content, const PrayerCore::AppLanguage& language, const QString& url);

} // namespace Selvane
