#pragma once

// Qt before the rest: moc cannot read <compare> unless Qt's headers came first.
#include <QWidget>

#include "PrayerCore/Records/DailySchedule.hpp"

class QLabel;

namespace Orvessa {

class AppStore;

// The caption block under a day's schedule: the calculation profile and the schedule's time zone, the
// precaution note of the Indonesian profiles, and the warning that a polar estimate was used. The profile
// is the store's effective one when drawn; the zone and the polar flag come from the schedule given.
class CalculationNote final : public QWidget {
    Q_OBJECT

public:
    CalculationNote(AppStore& store, PrayerCore::DailySchedule schedule, QWidget* parent = nullptr);

    void setSchedule(PrayerCore::DailySchedule schedule);
    const PrayerCore::DailySchedule& schedule() const { return schedule_; }

private:
    void refresh();

    AppStore& store_;
    PrayerCore::DailySchedule schedule_;
    QLabel* profileLine_;
    QLabel* ihtiyatLine_;
    QWidget* polarLine_;
    QLabel* polarIcon_;
    QLabel* polarText_;
};

} // namespace Orvessa
