#pragma once

// Qt before the core headers: moc reads the standard headers correctly only in this order.
#include <QWidget>

#include "PrayerCore/Flight/FlightEstimate.hpp"
#include "PrayerCore/Localization/AppLanguage.hpp"


namespace Orvessa {

class AppStore;
class SymbolView;
class ToneLabel;

// The compact card of one flight at the store's current time: the route, the phase, and then the planned
// departure, or on board the next prayer with its countdown and the Qibla at the aircraft, or nothing more
// after landing. It has no frame or margin of its own; the screen that embeds it decides the surroundings.
// Its widgets are made once and only their texts and visibility follow the store.
class FlightStatusView : public QWidget {
    Q_OBJECT

public:
    FlightStatusView(AppStore& store, PrayerCore::FlightEstimate flight, QWidget* parent = nullptr);

    const PrayerCore::FlightEstimate& flight() const { return flight_; }
    void setFlight(PrayerCore::FlightEstimate flight);

    // "Qibla 292.5°": the translated word, the bearing with one decimal and the degree sign.
    static QString qiblaText(double bearing, const PrayerCore::AppLanguage& language);

private:
    void refresh();
    QWidget* qiblaRow();

    AppStore& store_;
    PrayerCore::FlightEstimate flight_;
    ToneLabel* route_;
    ToneLabel* phase_;
    ToneLabel* departure_;
    ToneLabel* noPrayer_;
    ToneLabel* nextPrayer_;
    ToneLabel* countdown_;
    QWidget* qiblaRow_;
    SymbolView* needle_;
    ToneLabel* qiblaText_;
    ToneLabel* qiblaNote_;
};

} // namespace Orvessa
