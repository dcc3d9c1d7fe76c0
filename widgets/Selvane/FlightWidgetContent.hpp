#pragma once

#include "PrayerCore/Flight/FlightEstimate.hpp"
#include "PrayerCore/Flight/FlightPhase.hpp"
#include "PrayerCore/Flight/FlightPrayerEvent.hpp"
#include "PrayerCore/Records/AppPreferences.hpp"
#include "PrayerCore/Records/Place.hpp"
#include "widgets/widgetkit/WidgetEnvironment.hpp"
#include "widgets/Selvane/PrayerEntry.hpp"

#include <QWidget>

#include <optional>
#include <vector>

namespace Selvane {

// The flight as both widgets draw it at the entry's instant: route, phase, a status column with a clock
// time and a live countdown, and in the medium family the Qibla at the current place and up to three
// prayers still to come on board. Texts are in the language of `preferences`.
class FlightWidgetContent : public QWidget {
public:
    FlightWidgetContent(const PrayerEntry& entry, PrayerCore::FlightEstimate flight,
                        PrayerCore::AppPreferences preferences, const WidgetKit::WidgetEnvironment& environment,
                        QWidget* parent = nullptr);

    // Where the Qibla is taken: the departure airport before departure, the aircraft's estimated position
    // in flight (the departure airport when it cannot be estimated), the arrival airport after arrival.
    static PrayerCore::Place currentPlace(const PrayerCore::FlightEstimate& flight, Heliq::Date date);

    // The prayer the status column counts down to: on board the flight's next non-Sunrise event after the
    // date, after arrival the entry's ground prayer; none before departure.
    struct NextPrayer {
        PrayerCore::Prayer prayer;
        Heliq::Date date;
    };
    static std::optional<NextPrayer> nextPrayer(const PrayerEntry& entry, const PrayerCore::FlightEstimate& flight);

    // The flight's events that are not Sunrise and start strictly after the date, at most three.
    static std::vector<PrayerCore::FlightPrayerEvent> upcomingPrayers(const PrayerCore::FlightEstimate& flight,
                                                                     Heliq::Date date);

private:
    QWidget* statusColumn(const PrayerEntry& entry, const WidgetKit::WidgetEnvironment& environment);
    QWidget* countdown(Heliq::Date from, Heliq::Date target, const WidgetKit::WidgetEnvironment& environment);
    QWidget* upcomingPrayersRow(Heliq::Date date);

    PrayerCore::FlightEstimate flight_;
    PrayerCore::AppPreferences preferences_;
    PrayerCore::FlightPhase phase_;
};

} // namespace Selvane
