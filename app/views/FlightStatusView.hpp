#pragma once

// Qt first: the meta-object compiler reads these headers and stops at the standard library's C++20
// headers unless Qt has been read before them.
#include <QWidget>

#include "PrayerCore/Flight/FlightEstimate.hpp"

class QLabel;
class QVBoxLayout;

namespace Orvessa {

class AppStore;

// A compact card telling where one flight stands at the store's current time: the route, the phase,
// then the planned departure, or on board the next prayer with its countdown and the Qibla at the
// aircraft's estimated position. Reads the store and the estimate it is given; writes nothing. Has no
// border, background or margin of its own: the screen that embeds it decides what surrounds it.
class FlightStatusView final : public QWidget {
    Q_OBJECT

public:
    FlightStatusView(AppStore& store, PrayerCore::FlightEstimate flight, QWidget* parent = nullptr);

    const PrayerCore::FlightEstimate& flight() const { return flight_; }
    // Shows another estimate (the caller's held estimate changed).
    void setFlight(PrayerCore::FlightEstimate flight);

private:
    // Reads the store's time and language again and updates every line.
    void reload();
    // The needle turned by the bearing and the "Qibla 292.5°" text, laid out left to right in every language.
    QWidget* qiblaRow(double bearing);

    AppStore& store_;
    PrayerCore::FlightEstimate flight_;
    QLabel* route_ = nullptr;
    QLabel* phase_ = nullptr;
    QLabel* departure_ = nullptr;
    QLabel* noPrayer_ = nullptr;
    QLabel* next_ = nullptr;
    QLabel* countdown_ = nullptr;
    QWidget* qibla_ = nullptr;
    QLabel* needle_ = nullptr;
    QLabel* qiblaText_ = nullptr;
    QLabel* qiblaNote_ = nullptr;
};

} // namespace Orvessa
