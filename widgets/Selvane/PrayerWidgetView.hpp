#pragma once

#include "widgets/widgetkit/WidgetEnvironment.hpp"
#include "widgets/widgetkit/WidgetFamily.hpp"
#include "widgets/Selvane/PrayerEntry.hpp"

#include <QWidget>

namespace Selvane {

// The prayer-times widget: the place, the next prayer with its time and a live countdown, in the medium
// family also the day's five prayers and the Qibla dial, then the Hijri date and two notes. While the
// record's flight is in the air it shows the flight instead; without a usable entry it invites the user
// to open the application. A click opens the application on its Today section.
class PrayerWidgetView : public QWidget {
public:
    PrayerWidgetView(const PrayerEntry& entry, const WidgetKit::WidgetEnvironment& environment, QWidget* parent = nullptr);

    static constexpr const char* url = "orvessa://today";

    // The location hint shows when the system location is in use and the last fix is more than a day
    // older than the entry.
    static bool showsStaleLocationHint(const PrayerEntry& entry);

private:
    QWidget* content(const PrayerEntry& entry, const WidgetKit::WidgetEnvironment& environment);
    QWidget* scheduleContent(const PrayerEntry& entry, const WidgetKit::WidgetEnvironment& environment);
    QWidget* mediumHeadline(const PrayerEntry& entry, const WidgetKit::WidgetEnvironment& environment);
    QWidget* smallHeadline(const PrayerEntry& entry, const WidgetKit::WidgetEnvironment& environment);
    QWidget* dayRow(const PrayerEntry& entry);
    QWidget* openAppState(const PrayerEntry& entry);
    QWidget* countdown(const PrayerEntry& entry, const WidgetKit::WidgetEnvironment& environment);

    PrayerCore::AppLanguage language_;
};

} // namespace Selvane
