#pragma once

// Qt before the core headers: moc reads the standard headers correctly only in this order.
#include <QWidget>

#include "PrayerCore/Records/DailySchedule.hpp"


namespace Orvessa {

class AppStore;
class ToneLabel;

// The caption block under a day's schedule: the calculation profile and the time zone, the precaution
// note of the Indonesian profiles, and the warning when the day was estimated at a nearby latitude.
// The profile follows the store's effective preferences; the zone and the polar flag come from the schedule.
class CalculationNote : public QWidget {
    Q_OBJECT

public:
    CalculationNote(AppStore& store, PrayerCore::DailySchedule schedule, QWidget* parent = nullptr);

    void setSchedule(PrayerCore::DailySchedule schedule);
    const PrayerCore::DailySchedule& schedule() const { return schedule_; }

private:
    void refresh();

    AppStore& store_;
    PrayerCore::DailySchedule schedule_;
    ToneLabel* profile_;
    ToneLabel* ihtiyat_;
    QWidget* polar_;
    ToneLabel* polarText_;
};

} // namespace Orvessa
