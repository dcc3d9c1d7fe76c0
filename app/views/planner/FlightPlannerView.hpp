#pragma once

// Qt first: the meta-object compiler reads these headers and stops at the standard library's C++20
// headers unless Qt has been read before them.
#include <QPointer>
#include <QWidget>

#include "PrayerCore/Flight/FlightAirport.hpp"
#include "PrayerCore/Flight/FlightClock.hpp"
#include "PrayerCore/Flight/FlightEstimate.hpp"
#include "PrayerCore/Flight/FlightPlan.hpp"
#include "PrayerCore/Records/AppPreferences.hpp"
#include "platform/calendar/TimeZone.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace Orvessa {

class AirportSearchView;
class AppStore;
class FlightStatusView;

// The flight planner screen: two airports from the catalogue, the departure and arrival times in each
// airport's own zone, the method that holds on board, and the estimate of the prayers that begin in the
// air with its route, chart and airport schedules. Everything the form edits is the screen's own state;
// only saving, activating, ending flight mode and removing the saved flight go to the store.
class FlightPlannerView final : public QWidget {
    Q_OBJECT

public:
    // Which airport the search sheet sets.
    enum class Endpoint { origin, destination };
    static std::string_view rawValue(Endpoint endpoint);

    explicit FlightPlannerView(AppStore& store, QWidget* parent = nullptr);
    ~FlightPlannerView() override;

    // ---- the screen's state ----
    const std::optional<PrayerCore::FlightAirport>& origin() const { return origin_; }
    const std::optional<PrayerCore::FlightAirport>& destination() const { return destination_; }
    Heliq::Date departure() const { return departure_; }
    Heliq::Date arrival() const { return arrival_; }
    PrayerCore::CalculationProfile profile() const { return profile_; }
    PrayerCore::AsrConvention asr() const { return asr_; }
    double fajrAngle() const { return fajrAngle_; }
    double ishaAngle() const { return ishaAngle_; }
    bool ramadanIshaExtension() const { return ramadanIshaExtension_; }
    PrayerCore::HijriMethod hijriMethod() const { return hijriMethod_; }
    bool initialized() const { return initialized_; }
    PrayerCore::FlightClock clock() const { return clock_; }
    const std::optional<PrayerCore::FlightEstimate>& estimate() const { return estimate_; }
    const std::optional<Endpoint>& airportSelection() const { return airportSelection_; }
    // The open search sheet, if any.
    AirportSearchView* airportSearch() const;

    // ---- actions ----
    // The plan the inputs describe, or none without both airports. It carries the saved flight's
    // identifier, else the held estimate's, else a new one.
    std::optional<PrayerCore::FlightPlan> makePlan() const;
    // Estimates the plan of the inputs; a failure goes to the store's alert and keeps the earlier estimate.
    void estimateFlightPrayers();
    // Takes the inputs from the saved flight, or the method from the preferences; once per screen.
    void loadInitialInputs();
    // Sets one side's airport and drops the estimate, also when the airport is the same.
    void selectAirport(const PrayerCore::FlightAirport& airport, Endpoint endpoint);
    void removeSavedFlight();
    // "9 Mar 2025 · 10:01 UTC" in the current language.
    std::string utcText(Heliq::Date instant) const;
    // Whether the results of the held estimate are on screen (its plan is the plan of the inputs).
    bool showsResults() const;

    // ---- the parts of the results, drawn for an estimate in the chosen clock ----
    // The distance, the duration, the clock choice, one row per prayer start, the save and activate buttons.
    QWidget* sectionResults(const PrayerCore::FlightEstimate& estimate, QWidget* parent = nullptr);
    // The sun's altitude along the route over the dashed horizon, 150 pixels high.
    QWidget* routeChart(const PrayerCore::FlightEstimate& estimate, QWidget* parent = nullptr);
    // The last two prayer starts at the departure airport before departure, or the first two at the arrival
    // airport from arrival on, under the header "Before departure · CGK" or "After arrival · JED".
    QWidget* airportDaySchedules(const PrayerCore::FlightEstimate& estimate, bool isDeparture,
                                 QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Side;
    struct ResultsKey;
    // The widgets of the results and of each of its parts, kept so that a new estimate, clock or language
    // only changes what they show.
    struct Results;
    struct Summary;
    struct Chart;
    struct Schedule;

    void buildForm();
    void openAirportSearch(Endpoint endpoint);
    // Called for each change the store announces: shows what depends on the store, rebuilding only what changed.
    void storeChanged();
    void retranslate();
    // Puts the state into the controls (without echoing back).
    void syncInputs();
    void syncSide(Side& side);
    void utcLine(Side& side);
    void updateVisibility();
    void updateResults();
    void setInstant(Side& side, Heliq::Date instant);

    // The results group, empty: the three parts below under their headers.
    std::unique_ptr<Results> buildResults();
    // Shows `estimate` in the results group, in the chosen clock and the current language.
    void fillResults(Results& results, const PrayerCore::FlightEstimate& estimate);
    // Each part, built empty and then filled (again and again) for an estimate.
    std::unique_ptr<Summary> makeSummary(QWidget* parent);
    void fillSummary(Summary& summary, const PrayerCore::FlightEstimate& estimate);
    std::unique_ptr<Chart> makeChart(QWidget* parent);
    void fillChart(Chart& chart, const PrayerCore::FlightEstimate& estimate);
    std::unique_ptr<Schedule> makeSchedule(bool isDeparture, QWidget* parent);
    void fillSchedule(Schedule& schedule, const PrayerCore::FlightEstimate& estimate);

    AppStore& store_;
    std::optional<PrayerCore::FlightAirport> origin_;
    std::optional<PrayerCore::FlightAirport> destination_;
    Heliq::Date departure_;
    Heliq::Date arrival_;
    PrayerCore::CalculationProfile profile_ = PrayerCore::CalculationProfile::muslimWorldLeague;
    PrayerCore::AsrConvention asr_ = PrayerCore::AsrConvention::standard;
    double fajrAngle_ = 20;
    double ishaAngle_ = 18;
    bool ramadanIshaExtension_ = true;
    PrayerCore::HijriMethod hijriMethod_ = PrayerCore::HijriMethod::ummAlQura;
    bool initialized_ = false;
    PrayerCore::FlightClock clock_ = PrayerCore::FlightClock::utc;
    std::optional<PrayerCore::FlightEstimate> estimate_;
    std::optional<Endpoint> airportSelection_;

    // ---- controls ----
    std::unique_ptr<Side> departureSide_;
    std::unique_ptr<Side> arrivalSide_;
    std::optional<PrayerCore::AppLanguage> shownLanguage_;
    bool shownUse24Hour_ = true;
    QPointer<AirportSearchView> sheet_;
    QVBoxLayout* page_ = nullptr;
    QWidget* activeSection_ = nullptr;
    QLabel* activeHeader_ = nullptr;
    FlightStatusView* status_ = nullptr;
    QPushButton* endFlightMode_ = nullptr;
    QLabel* endFlightModeNote_ = nullptr;
    QLabel* itineraryHeader_ = nullptr;
    QLabel* itineraryNote_ = nullptr;
    QLabel* methodLabel_ = nullptr;
    QComboBox* method_ = nullptr;
    QLabel* asrLabel_ = nullptr;
    QComboBox* asrPicker_ = nullptr;
    QWidget* fajrStepper_ = nullptr;
    QLabel* fajrLabel_ = nullptr;
    QWidget* ishaStepper_ = nullptr;
    QLabel* ishaLabel_ = nullptr;
    QWidget* scroll_ = nullptr;
    QCheckBox* ramadan_ = nullptr;
    QLabel* ramadanNote_ = nullptr;
    QLabel* indonesianNote_ = nullptr;
    QPushButton* calculate_ = nullptr;
    QWidget* resultsSlot_ = nullptr;
    QVBoxLayout* resultsSlotLayout_ = nullptr;
    std::unique_ptr<Results> results_;
    std::unique_ptr<ResultsKey> resultsKey_;
    QLabel* assumptionsHeader_ = nullptr;
    QLabel* assumptions_[3] = {};
    QWidget* savedSection_ = nullptr;
    QPushButton* removeSaved_ = nullptr;
    QLabel* unreadableNote_ = nullptr;
};

} // namespace Orvessa
