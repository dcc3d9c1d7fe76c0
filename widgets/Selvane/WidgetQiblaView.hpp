#pragma once

#include "PrayerCore/Localization/AppLanguage.hpp"

#include <QWidget>

namespace WidgetKit {
class SymbolView;
class WidgetText;
} // namespace WidgetKit

namespace Selvane {

// The widgets' 38-point Qibla dial with its caption ("Qibla 12.4°"). Always drawn left to right: north is
// up and the arrow turns clockwise whatever the language's direction.
class WidgetQiblaView : public QWidget {
public:
    WidgetQiblaView(double bearing, PrayerCore::AppLanguage language, QWidget* parent = nullptr);

    double bearing() const { return bearing_; }
    QString caption() const;

    // "Qibla 12.4°": the translated word and the bearing with one decimal digit.
    static QString captionText(double bearing, const PrayerCore::AppLanguage& language);
    // The spoken label, with the bearing rounded to whole degrees (halves away from zero).
    static QString accessibilityLabel(double bearing, const PrayerCore::AppLanguage& language);

private:
    double bearing_;
    WidgetKit::SymbolView* arrow_ = nullptr;
    WidgetKit::WidgetText* caption_ = nullptr;
};

} // namespace Selvane
