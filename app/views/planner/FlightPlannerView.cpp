/*
 * Holds the planner's inputs (two airports, departure and arrival instants, method settings) as
 * the view's own state and keeps the form's controls in step with them. Control signals write the
 * state and then call setInstant or updateVisibility, while syncInputs and syncSide write the
 * state back into the controls under signal blockers so that nothing echoes. storeChanged runs
 * once from the constructor and again on each store change; it retranslates and resyncs only when
 * the language or the 24-hour setting moved, and then calls updateVisibility, which always ends in
 * updateResults. The results group is shown only while the held estimate's plan equals makePlan(),
 * and it is refilled only when its ResultsKey changes. loadInitialInputs runs on the first show
 * and replaces the constructor's defaults.
 */
#include "app/views/planner/FlightPlannerView.hpp"

#include "app/state/AppStore.hpp"
#include "app/views/planner/AirportSearchView.hpp"
#include "app/views/planner/FlightPlannerForm.hpp"
#include "app/views/planner/FlightPlannerResultsParts.hpp"
#include "app/views/planner/PlannerAirportButton.hpp"
#include "app/views/planner/PlannerStepper.hpp"
#include "app/views/style/ChoiceList.hpp"
#include "app/views/style/FocusRing.hpp"
#include "app/views/style/TabOrder.hpp"
#include "app/views/today/FlightStatusView.hpp"

#include "PrayerCore/Flight/AirportCatalog.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"
#include "PrayerCore/Records/CalculationProfile.hpp"
#include "platform/calendar/Calendar.hpp"
#include "platform/calendar/DateFormatter.hpp"
#include "platform/calendar/LocaleServices.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace Orvessa {

using namespace PlannerForm;
using PrayerCore::FlightAirport;
using PrayerCore::FlightPlan;

namespace {

// The zone the pickers and the local text use: the airport's, or offset 0 without an airport or for a
// zone the system does not know.
platform::TimeZone zoneOf(const std::optional<FlightAirport>& airport)
{
    if (airport) {
        if (auto zone = platform::TimeZone::named(airport->timeZoneID)) {
            return *zone;
        }
    }
    return platform::TimeZone::gmt();
}

// The current time rounded up to a whole minute: a time already on a whole minute stays.
Heliq::Date roundedUpToMinute(Heliq::Date instant)
{
    // Divides by 60, rounds up and multiplies back, so 1000.5 seconds gives ceil(16.675) = 17
    // minutes, which is 1020 seconds, while 960 seconds stays 960.
    return Heliq::Date::since1970(std::ceil(instant.secondsSince1970() / 60.0) * 60.0);
}

// Wall-clock fields of an instant, held in a QDateTime at offset 0 so that the machine's own zone never
// moves them.
QDateTime wallTime(Heliq::Date instant, const platform::TimeZone& zone)
{
    const auto fields = platform::Calendar::gregorian(zone).components(instant);
    // When the calendar cannot split the instant, a default QDateTime comes back, which is
    // invalid.
    if (!fields) {
        return {};
    }
    // The seconds are dropped, so the picker works in whole minutes: 10:05:42 in the zone shows as
    // 10:05.
    return QDateTime(QDate(int(*fields->year), int(*fields->month), int(*fields->day)),
                     QTime(int(*fields->hour), int(*fields->minute)), QTimeZone::utc());
}

} // namespace

// The controls of one side of the itinerary: the airport button, the time picker and its UTC line.
struct FlightPlannerView::Side {
    explicit Side(Endpoint side) : endpoint(side) {}
    Endpoint endpoint;
    PlannerAirportButton* button = nullptr;
    QLabel* pickerLabel = nullptr;
    QDateTimeEdit* picker = nullptr;
    QWidget* utcRow = nullptr;
    QLabel* utcCaption = nullptr;
    QLabel* utcPickerLabel = nullptr;
    QComboBox* utcPicker = nullptr;
    // The two instants of a repeated wall time, first then last, in the same order as utcPicker's
    // items; utcLine empties it when the time is not repeated.
    std::vector<Heliq::Date> utcChoices;
};

// Everything the filled results depend on; the defaulted == lets updateResults skip a refill when
// none of it changed.
struct FlightPlannerView::ResultsKey {
    PrayerCore::FlightEstimate estimate;
    PrayerCore::FlightClock clock;
    PrayerCore::AppPreferences preferences;
    bool active;
    bool operator==(const ResultsKey&) const = default;
};

std::string_view FlightPlannerView::rawValue(Endpoint endpoint)
{
    // Any value other than origin reads as "destination".
    return endpoint == Endpoint::origin ? "origin" : "destination";
}

FlightPlannerView::FlightPlannerView(AppStore& store, QWidget* parent)
    : QWidget(parent),
      store_(store),
      origin_(PrayerCore::AirportCatalog::airport("CGK")),
      destination_(PrayerCore::AirportCatalog::airport("JED")),
      departure_(roundedUpToMinute(store.clock().now()) + 86400),
      arrival_(roundedUpToMinute(store.clock().now()) + 122400),
      departureSide_(std::make_unique<Side>(Endpoint::origin)),
      arrivalSide_(std::make_unique<Side>(Endpoint::destination))
{
    setObjectName("flightPlanner");
    // The controls must exist before storeChanged, which writes texts and values into every one of
    // them.
    buildForm();
    connect(&store_, &AppStore::changed, this, &FlightPlannerView::storeChanged);
    // The first call always retranslates and syncs, because shownLanguage_ is still empty; the
    // form first shows the constructor's defaults until loadInitialInputs runs on the first show.
    storeChanged();
}

FlightPlannerView::~FlightPlannerView()
{
    // QPointer reads as null once the sheet is gone, so only a live sheet is deleted here, before
    // the base destructor removes the remaining children.
    if (sheet_) {
        delete sheet_.data();
    }
}

AirportSearchView* FlightPlannerView::airportSearch() const
{
    // Null while no sheet is open; the sheet's finished handler clears the pointer.
    return sheet_.data();
}

// ---- the form ----

void FlightPlannerView::buildForm()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    scroll->setObjectName("flightPlanner.scroll");
    // With a resizable widget the page follows the viewport's width, and only its height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    FocusRing::attach(*scroll);
    outer->addWidget(scroll);

    auto* page = new QWidget(scroll);
    page->setObjectName("flightPlanner.page");
    page_ = new QVBoxLayout(page);
    page_->setContentsMargins(20, 16, 20, 20);
    page_->setSpacing(18);
    // The page gets its sections in this order: active flight, itinerary, results slot,
    // assumptions, saved flight, then a stretch.
    scroll->setWidget(page);

    // 1. Active flight.
    {
        Section section = makeSection(page, "flightPlanner.active");
        activeSection_ = section.widget;
        activeHeader_ = section.header;
        // The status starts with an empty estimate; updateVisibility hands it the active flight
        // when there is one.
        status_ = new FlightStatusView(store_, PrayerCore::FlightEstimate {}, section.panel);
        endFlightMode_ = new QPushButton(section.panel);
        endFlightMode_->setObjectName("flight.endFlightMode");
        endFlightModeNote_ = caption(section.panel, "flightPlanner.endFlightModeNote");
        section.rows->addWidget(status_);
        section.rows->addWidget(endFlightMode_, 0, Qt::AlignLeading);
        section.rows->addWidget(endFlightModeNote_);
        page_->addWidget(activeSection_);
        connect(endFlightMode_, &QPushButton::clicked, this, [this] {
            // With no active flight the click does nothing; otherwise the active plan is saved
            // again with false as the second argument.
            if (const auto active = store_.activeFlight()) {
                store_.saveFlight(active->plan, false);
            }
        });
    }

    // 2. Flight itinerary.
    {
        Section section = makeSection(page, "flightPlanner.itinerary");
        itineraryHeader_ = section.header;
        // Both sides get the same controls; the lambdas keep the Side pointer, and the Side
        // objects live as long as the view because it owns them.
        for (Side* side : {departureSide_.get(), arrivalSide_.get()}) {
            const bool isOrigin = side->endpoint == Endpoint::origin;
            side->button = new PlannerAirportButton(section.panel);
            side->button->setObjectName(isOrigin ? "flight.origin" : "flight.destination");
            connect(side->button, &QPushButton::clicked, this,
                    [this, endpoint = side->endpoint] { openAirportSearch(endpoint); });

            side->pickerLabel = new QLabel(section.panel);
            side->picker = new QDateTimeEdit(section.panel);
            side->picker->setObjectName(isOrigin ? "flightPlanner.departureTime" : "flightPlanner.arrivalTime");
            // The picker's values are taken as fields at offset 0, the same way wallTime builds
            // them, so the machine's own zone never shifts what is shown.
            side->picker->setTimeSpec(Qt::UTC);
            // Dates and times keep their own order of fields in right-to-left layouts too.
            side->picker->setLayoutDirection(Qt::LeftToRight);
            side->picker->setCalendarPopup(true);
            // Turns the edited wall fields back into an instant in the side's airport zone, which
            // is read again on each edit so that a new airport takes effect.
            connect(side->picker, &QDateTimeEdit::dateTimeChanged, this, [this, side](const QDateTime& wall) {
                const platform::Calendar calendar =
                    platform::Calendar::gregorian(zoneOf(side->endpoint == Endpoint::origin ? origin_ : destination_));
                Heliq::DateComponents fields;
                fields.year = wall.date().year();
                fields.month = wall.date().month();
                fields.day = wall.date().day();
                fields.hour = wall.time().hour();
                fields.minute = wall.time().minute();
                // The picker edits the minute; the seconds of the instant stay what they were.
                const Heliq::Date old = side->endpoint == Endpoint::origin ? departure_ : arrival_;
                if (const auto oldFields = calendar.components(old)) {
                    // For example, an old instant of 10:00:30 edited to 11:15 in the picker
                    // becomes 11:15:30 in the same zone.
                    fields.second = oldFields->second;
                }
                // When the calendar cannot make an instant from the fields, the held instant stays
                // unchanged.
                if (const auto instant = calendar.date(fields)) {
                    const auto& range = PrayerCore::FlightPrayerEngine::supportedDates();
                    // An instant outside the engine's supported dates is pulled to the nearest
                    // bound, and setInstant then moves the picker to it.
                    setInstant(*side, std::clamp(*instant, range.lowerBound, range.upperBound));
                }
            });

            // The row holds both the plain UTC caption and the choice between the two instants;
            // utcLine shows only one of them.
            side->utcRow = new QWidget(section.panel);
            side->utcRow->setObjectName(isOrigin ? "flightPlanner.departureUTC" : "flightPlanner.arrivalUTC");
            auto* utcLine = new QVBoxLayout(side->utcRow);
            utcLine->setContentsMargins(0, 0, 0, 0);
            side->utcCaption = caption(side->utcRow, isOrigin ? "flightPlanner.departureUTCText"
                                                              : "flightPlanner.arrivalUTCText");
            // The label of the choice between the two instants of a repeated hour is the same in every language.
            side->utcPickerLabel = new QLabel("UTC", side->utcRow);
            side->utcPicker = new QComboBox(side->utcRow);
            side->utcPicker->setObjectName(isOrigin ? "flightPlanner.departureRepeatedTime"
                                                    : "flightPlanner.arrivalRepeatedTime");
            ChoiceList::chooseOnAction(*side->utcPicker);
            utcLine->addWidget(side->utcCaption);
            utcLine->addWidget(formRow(side->utcRow, side->utcPickerLabel, side->utcPicker));
            // activated fires only on a user's choice, never for clear or setCurrentIndex in
            // utcLine. The bounds check rejects −1 and any index past the stored choices.
            connect(side->utcPicker, &QComboBox::activated, this, [this, side](int index) {
                if (index >= 0 && std::size_t(index) < side->utcChoices.size()) {
                    setInstant(*side, side->utcChoices[std::size_t(index)]);
                }
            });

            section.rows->addWidget(side->button);
            section.rows->addWidget(formRow(section.panel, side->pickerLabel, side->picker));
            section.rows->addWidget(side->utcRow);
        }
        itineraryNote_ = caption(section.panel, "flightPlanner.itineraryNote");
        section.rows->addWidget(itineraryNote_);

        methodLabel_ = new QLabel(section.panel);
        method_ = new QComboBox(section.panel);
        method_->setObjectName("flight.method");
        ChoiceList::chooseOnAction(*method_);
        // One item per profile in allCases order, with an empty text until retranslate; the
        // combo's index doubles as the index into allCases here, in the signal handler and in
        // syncInputs.
        for (PrayerCore::CalculationProfile profile : PrayerCore::allCases<PrayerCore::CalculationProfile>()) {
            method_->addItem(QString(), QString::fromUtf8(PrayerCore::rawValue(profile).data()));
        }
        section.rows->addWidget(formRow(section.panel, methodLabel_, method_));
        // Also fires for a programmatic index change that is not blocked; syncInputs blocks it
        // while it sets the index.
        connect(method_, &QComboBox::currentIndexChanged, this, [this](int index) {
            const auto& cases = PrayerCore::allCases<PrayerCore::CalculationProfile>();
            if (index >= 0 && std::size_t(index) < cases.size()) {
                profile_ = cases[std::size_t(index)];
                updateVisibility();
            }
        });

        asrLabel_ = new QLabel(section.panel);
        asrPicker_ = new QComboBox(section.panel);
        asrPicker_->setObjectName("flightPlanner.asr");
        ChoiceList::chooseOnAction(*asrPicker_);
        // Index 0 stands for the standard convention and index 1 for Hanafi, both in the signal
        // handler and in syncInputs; retranslate fills in the texts.
        asrPicker_->addItem(QString());
        asrPicker_->addItem(QString());
        section.rows->addWidget(formRow(section.panel, asrLabel_, asrPicker_));
        connect(asrPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0) {
                asr_ = index == 0 ? PrayerCore::AsrConvention::standard : PrayerCore::AsrConvention::hanafi;
                updateVisibility();
            }
        });

        // The pointer to member lets one lambda serve both angles; the returned row becomes
        // fajrStepper_ or ishaStepper_, and later code reaches the PlannerStepper inside it with
        // findChild.
        auto stepper = [&](const char* name, double FlightPlannerView::*field, QLabel*& label) {
            Stepper parts = makeStepper(section.panel, name, 1, 30, 0.5);
            label = parts.label;
            connect(parts.stepper, &PlannerStepper::stepped, this, [this, field](double delta) {
                // Keeps the angle within 1 to 30 degrees: at 30, a delta of 0.5 gives 30.5, which
                // is clamped back to 30. syncInputs then redraws the label and the stepper's
                // value.
                this->*field = std::clamp(this->*field + delta, 1.0, 30.0);
                syncInputs();
                updateVisibility();
            });
            section.rows->addWidget(parts.row);
            return parts.row;
        };
        fajrStepper_ = stepper("flightPlanner.fajrAngle", &FlightPlannerView::fajrAngle_, fajrLabel_);
        ishaStepper_ = stepper("flightPlanner.ishaAngle", &FlightPlannerView::ishaAngle_, ishaLabel_);

        ramadan_ = new QCheckBox(section.panel);
        ramadan_->setObjectName("flightPlanner.ramadanIshaExtension");
        ramadanNote_ = caption(section.panel, "flightPlanner.ramadanNote");
        indonesianNote_ = caption(section.panel, "flightPlanner.indonesianNote");
        section.rows->addWidget(ramadan_);
        section.rows->addWidget(ramadanNote_);
        section.rows->addWidget(indonesianNote_);
        connect(ramadan_, &QCheckBox::toggled, this, [this](bool on) {
            ramadanIshaExtension_ = on;
            updateVisibility();
        });

        calculate_ = new QPushButton(section.panel);
        calculate_->setObjectName("flight.calculate");
        calculate_->setDefault(true);
        // Drawn as the default button, it looks the same with the focus and without.
        FocusRing::attach(*calculate_);
        section.rows->addWidget(calculate_, 0, Qt::AlignLeading);
        // The button is enabled only when updateVisibility finds both airports and no failed
        // flight load.
        connect(calculate_, &QPushButton::clicked, this, &FlightPlannerView::estimateFlightPrayers);
        page_->addWidget(section.widget);
    }

    // 3. The results group, filled while the held estimate matches the inputs.
    resultsSlot_ = new QWidget(page);
    resultsSlot_->setObjectName("flightPlanner.resultsSlot");
    resultsSlotLayout_ = new QVBoxLayout(resultsSlot_);
    resultsSlotLayout_->setContentsMargins(0, 0, 0, 0);
    page_->addWidget(resultsSlot_);

    // 4. Estimate assumptions, all in the caption style.
    {
        Section section = makeSection(page, "flightPlanner.assumptions");
        assumptionsHeader_ = section.header;
        const char* names[] = {"flightPlanner.assumption1", "flightPlanner.assumption2", "flightPlanner.assumption3"};
        for (int index = 0; index < 3; ++index) {
            assumptions_[index] = caption(section.panel, names[index]);
            section.rows->addWidget(assumptions_[index]);
        }
        page_->addWidget(section.widget);
    }

    // 5. The saved flight.
    {
        Section section = makeSection(page, "flightPlanner.saved");
        savedSection_ = section.widget;
        // The saved-flight section shows only its button and note, with no header.
        section.header->hide();
        removeSaved_ = new QPushButton(section.panel);
        removeSaved_->setObjectName("flightPlanner.removeSavedFlight");
        destructive(removeSaved_);
        unreadableNote_ = new QLabel(section.panel);
        unreadableNote_->setObjectName("flightPlanner.unreadableNote");
        unreadableNote_->setWordWrap(true);
        section.rows->addWidget(removeSaved_, 0, Qt::AlignLeading);
        section.rows->addWidget(unreadableNote_);
        page_->addWidget(savedSection_);
        connect(removeSaved_, &QPushButton::clicked, this, &FlightPlannerView::removeSavedFlight);
    }
    // The stretch keeps the sections at the top when the page is shorter than the viewport.
    page_->addStretch(1);
}

void FlightPlannerView::retranslate()
{
    const PrayerCore::AppLanguage& language = store_.preferences().language;
    // Each key is the English text, and the current language returns its translation.
    auto t = [&](std::string_view key) { return QString::fromStdString(language.text(key)); };
    setWindowTitle(t("Flight planner"));
    // The scroll area takes the focus so that the keyboard can scroll the form; it is heard as the screen.
    scroll_->setAccessibleName(t("Flight planner"));
    activeHeader_->setText(t("Active flight"));
    endFlightMode_->setText(t("End flight mode"));
    endFlightModeNote_->setText(t("Ending flight mode restores your saved location and calculation settings."));
    itineraryHeader_->setText(t("Flight itinerary"));
    departureSide_->pickerLabel->setText(t("Departure time"));
    arrivalSide_->pickerLabel->setText(t("Arrival time"));
    itineraryNote_->setText(t("Enter each date and time in its airport’s time zone. Check the UTC times when "
                              "crossing the date line or a daylight-saving transition."));
    methodLabel_->setText(t("Method"));
    // Item texts are set by index, in the same allCases order in which buildForm added them.
    const auto& profiles = PrayerCore::allCases<PrayerCore::CalculationProfile>();
    for (std::size_t index = 0; index < profiles.size(); ++index) {
        method_->setItemText(int(index), QString::fromStdString(PrayerCore::title(profiles[index], language)));
    }
    asrLabel_->setText(t("Asr / Asar"));
    asrPicker_->setItemText(0, t("Standard · Shafi, Maliki, Hanbali"));
    asrPicker_->setItemText(1, t("Hanafi"));
    ramadan_->setText(t("Use 120-minute Isha interval in calculated Ramadan"));
    ramadanNote_->setText(t("Ramadan timing uses the departure airport’s unadjusted Hijri calendar."));
    indonesianNote_->setText(t("Calculated profile: Fajr 20° (Kemenag) or 18° (Muhammadiyah), Isha 18°, 2-minute "
                               "ihtiyat, sunrise −2 minutes, rounded up. Official city timetable matching is pending."));
    calculate_->setText(t("Estimate flight prayers"));
    fajrStepper_->findChild<PlannerStepper*>()->setActionNames(t("Decrease Fajr angle"), t("Increase Fajr angle"));
    ishaStepper_->findChild<PlannerStepper*>()->setActionNames(t("Decrease Isha angle"), t("Increase Isha angle"));
    assumptionsHeader_->setText(t("Estimate assumptions"));
    assumptions_[0]->setText(t("Constant speed on a great-circle route, using the surface below the aircraft. Actual "
                               "paths, altitude and delays change the result. Qibla is measured from true north; "
                               "this is not live aircraft tracking."));
    assumptions_[1]->setText(t("A flight may have missing or repeated prayer starts. No polar fallback or decisions "
                               "about combining prayers are applied."));
    assumptions_[2]->setText(t("The flight method is separate from your normal calculation settings. Airport times use "
                               "that method without manual minute adjustments."));
    removeSaved_->setText(t("Remove saved flight"));
    unreadableNote_->setText(t("Saved flight could not be read. Remove the saved flight to start again."));

    const QLocale locale(QString::fromStdString(language.locale()));
    // The time part depends on the 24-hour preference, and storeChanged calls this again when that
    // preference changes.
    const QString time = store_.preferences().use24Hour ? "HH:mm" : "h:mm AP";
    for (Side* side : {departureSide_.get(), arrivalSide_.get()}) {
        side->picker->setLocale(locale);
        side->picker->setDisplayFormat("d MMM yyyy  " + time);
        // Wide enough for the longest month name and time in this language, with the popup button.
        const QString widest = locale.toString(QDateTime(QDate(2025, 9, 28), QTime(23, 59)), side->picker->displayFormat());
        // The width is the sample text's advance plus two "M" widths and 40 pixels for the popup
        // button.
        side->picker->setMinimumWidth(side->picker->fontMetrics().horizontalAdvance(widest + "MM") + 40);
    }
}

void FlightPlannerView::syncSide(Side& side)
{
    const bool isOrigin = side.endpoint == Endpoint::origin;
    // The side's airport decides the zone of both the picker's range and its value.
    const std::optional<FlightAirport>& airport = isOrigin ? origin_ : destination_;
    const PrayerCore::AppLanguage& language = store_.preferences().language;

    side.button->setCaption(QString::fromStdString(language.text(isOrigin ? "Departure airport" : "Arrival airport")));
    if (airport) {
        // The button shows "CODE · name" with the zone identifier as its second text; without an
        // airport it asks the user to choose one.
        side.button->setAirport(QString::fromStdString(airport->code + " · " + airport->name),
                                QString::fromStdString(airport->timeZoneID));
    } else {
        side.button->setAirport(QString::fromStdString(language.text("Choose airport")), QString());
    }

    const platform::TimeZone zone = zoneOf(airport);
    const auto& range = PrayerCore::FlightPrayerEngine::supportedDates();
    // Without the blocker, setting the range and the value would run the picker's handler, which
    // would convert the value back and change the held instant.
    const QSignalBlocker blocker(side.picker);
    // The range goes first, in the new zone's wall time, so that setDateTime is not clamped to the
    // range of an earlier zone.
    side.picker->setDateTimeRange(wallTime(range.lowerBound, zone), wallTime(range.upperBound, zone));
    side.picker->setDateTime(wallTime(isOrigin ? departure_ : arrival_, zone));
    utcLine(side);
}

// Decides whether the held instant's wall time occurs twice in its zone and shows either one UTC
// line or a choice of the two instants.
void FlightPlannerView::utcLine(Side& side)
{
    const bool isOrigin = side.endpoint == Endpoint::origin;
    const std::optional<FlightAirport>& airport = isOrigin ? origin_ : destination_;
    const Heliq::Date instant = isOrigin ? departure_ : arrival_;

    std::optional<Heliq::Date> first;
    std::optional<Heliq::Date> last;
    // The wall text has no seconds, so the engine's answers fall on whole minutes, and an instant
    // that has seconds matches neither choice below.
    if (const auto local = platform::DateFormatter::make("yyyy-MM-dd'T'HH:mm", "en_US_POSIX", zoneOf(airport))) {
        if (const auto text = local->format(instant)) {
            // "UTC" stands in when there is no airport, matching zoneOf's offset 0.
            const std::string zoneID = airport ? airport->timeZoneID : "UTC";
            auto ask = [&](platform::RepeatedTimePolicy policy) -> std::optional<Heliq::Date> {
                // Any exception from the engine counts as no answer, which leads to the plain
                // caption.
                try {
                    return PrayerCore::FlightPrayerEngine::date(*text, zoneID, policy);
                } catch (const std::exception&) {
                    return std::nullopt;
                }
            };
            // First and last differ only when the clock repeats the wall time, for instance 01:30
            // twice when a zone sets its clocks back an hour.
            first = ask(platform::RepeatedTimePolicy::first);
            last = ask(platform::RepeatedTimePolicy::last);
        }
    }

    // Both answers must exist and differ; if either failed, the single caption is shown.
    const bool repeated = first && last && *first != *last;
    side.utcCaption->setVisible(!repeated);
    // The picker's parent widget is shown or hidden, not the picker alone.
    side.utcPicker->parentWidget()->setVisible(repeated);
    if (repeated) {
        side.utcChoices = {*first, *last};
        const QSignalBlocker blocker(side.utcPicker);
        side.utcPicker->clear();
        side.utcPicker->addItem(QString::fromStdString(utcText(*first)));
        side.utcPicker->addItem(QString::fromStdString(utcText(*last)));
        // Selects the choice that equals the held instant, or no item (−1) when neither does.
        side.utcPicker->setCurrentIndex(instant == *first ? 0 : instant == *last ? 1 : -1);
    } else {
        side.utcChoices.clear();
        side.utcCaption->setText(QString::fromStdString(utcText(instant)));
    }
}

void FlightPlannerView::syncInputs()
{
    // Both sides resync first; their buttons also take the current language's captions.
    syncSide(*departureSide_);
    syncSide(*arrivalSide_);
    const PrayerCore::AppLanguage& language = store_.preferences().language;
    const std::string locale = language.locale();
    {
        const auto& cases = PrayerCore::allCases<PrayerCore::CalculationProfile>();
        const QSignalBlocker blocker(method_);
        // The index of profile_ in allCases, which is the same index as in the combo.
        method_->setCurrentIndex(int(std::find(cases.begin(), cases.end(), profile_) - cases.begin()));
    }
    {
        const QSignalBlocker blocker(asrPicker_);
        asrPicker_->setCurrentIndex(asr_ == PrayerCore::AsrConvention::standard ? 0 : 1);
    }
    {
        const QSignalBlocker blocker(ramadan_);
        ramadan_->setChecked(ramadanIshaExtension_);
    }
    auto angle = [&](double value) {
        // One decimal in the language's locale, for example "20" or "18.5"; if that fails,
        // std::to_string gives "20.000000".
        return platform::decimalText(value, 1, locale).value_or(std::to_string(value));
    };
    fajrLabel_->setText(QString::fromStdString(language.text("Fajr angle: {angle}°", {{"angle", angle(fajrAngle_)}})));
    ishaLabel_->setText(QString::fromStdString(language.text("Isha angle: {angle}°", {{"angle", angle(ishaAngle_)}})));
    fajrStepper_->findChild<PlannerStepper*>()->setValue(fajrAngle_);
    ishaStepper_->findChild<PlannerStepper*>()->setValue(ishaAngle_);
    // The label beside a stepper names it for screen readers.
    fajrStepper_->findChild<PlannerStepper*>()->setAccessibleName(fajrLabel_->text());
    ishaStepper_->findChild<PlannerStepper*>()->setAccessibleName(ishaLabel_->text());
}

// Stores the instant, moves the picker only when its wall time differs, redraws the UTC line and
// rechecks which results can be shown.
void FlightPlannerView::setInstant(Side& side, Heliq::Date instant)
{
    (side.endpoint == Endpoint::origin ? departure_ : arrival_) = instant;
    const QDateTime wall = wallTime(instant, zoneOf(side.endpoint == Endpoint::origin ? origin_ : destination_));
    // When the picker already shows these fields, it is not touched, so the user's edit stays in
    // place.
    if (side.picker->dateTime() != wall) {
        // A wall time that the zone skips lands later; the picker shows where it landed.
        const QSignalBlocker blocker(side.picker);
        side.picker->setDateTime(wall);
    }
    utcLine(side);
    updateVisibility();
}

// Runs after every change of state or store: shows the controls that fit the chosen profile and
// the store's flight state, then updates the results.
void FlightPlannerView::updateVisibility()
{
    using PrayerCore::CalculationProfile;
    // The angle steppers show only for the custom profile, and the Ramadan option and its note
    // only for Umm al-Qura.
    fajrStepper_->setVisible(profile_ == CalculationProfile::custom);
    ishaStepper_->setVisible(profile_ == CalculationProfile::custom);
    ramadan_->setVisible(profile_ == CalculationProfile::ummAlQura);
    ramadanNote_->setVisible(profile_ == CalculationProfile::ummAlQura);
    indonesianNote_->setVisible(PrayerCore::isIndonesian(profile_));
    // Estimating needs both airports and no failure in loading the saved flight.
    calculate_->setEnabled(origin_ && destination_ && !store_.flightLoadFailed());

    const auto active = store_.activeFlight();
    activeSection_->setVisible(active.has_value());
    // The status gets the active flight only when it differs from what it already shows.
    if (active && !(status_->flight() == *active)) {
        status_->setFlight(*active);
    }
    // The saved section also shows when loading failed, so that the unreadable flight can still be
    // removed.
    savedSection_->setVisible(store_.savedFlight().has_value() || store_.flightLoadFailed());
    unreadableNote_->setVisible(store_.flightLoadFailed());
    updateResults();
}

void FlightPlannerView::storeChanged()
{
    const PrayerCore::AppPreferences& preferences = store_.preferences();
    // Rebuilding texts and formats is limited to a change of language or clock style; every other
    // store change only reaches updateVisibility.
    if (!shownLanguage_ || *shownLanguage_ != preferences.language || shownUse24Hour_ != preferences.use24Hour) {
        shownLanguage_ = preferences.language;
        shownUse24Hour_ = preferences.use24Hour;
        retranslate();
        syncInputs();
    }
    updateVisibility();
}

void FlightPlannerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // loadInitialInputs guards itself with initialized_, so only the first show changes the
    // inputs.
    loadInitialInputs();
}

void FlightPlannerView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The chart draws with the palette's colours; a new palette needs them filled in again.
    if (event->type() == QEvent::PaletteChange && results_) {
        resultsKey_.reset();
        updateResults();
    }
}

// ---- actions ----

std::optional<FlightPlan> FlightPlannerView::makePlan() const
{
    // Without both airports there is no plan, which also keeps showsResults false.
    if (!origin_ || !destination_) {
        return std::nullopt;
    }
    FlightPlan plan;
    // Reusing the saved or estimated identifier keeps the plan comparable with the estimate's plan
    // in showsResults; a fresh random identifier appears only when there is neither.
    if (store_.savedFlight()) {
        plan.id = store_.savedFlight()->plan.id;
    } else if (estimate_) {
        plan.id = estimate_->plan.id;
    } else {
        plan.id = PrayerCore::UUID::random();
    }
    plan.departureAirport = *origin_;
    plan.arrivalAirport = *destination_;
    plan.departure = departure_;
    plan.arrival = arrival_;
    plan.profile = profile_;
    plan.asr = asr_;
    plan.fajrAngle = fajrAngle_;
    plan.ishaAngle = ishaAngle_;
    plan.ramadanIshaExtension = ramadanIshaExtension_;
    plan.hijriMethod = hijriMethod_;
    return plan;
}

void FlightPlannerView::estimateFlightPrayers()
{
    const std::optional<FlightPlan> plan = makePlan();
    if (!plan) {
        return;
    }
    try {
        // On success the new estimate replaces the old one, and updateVisibility then shows it,
        // because its plan is the plan of the inputs.
        estimate_ = PrayerCore::FlightPrayerEngine::estimate(*plan);
    } catch (const std::exception& failure) {
        // The message goes to the store; estimate_ keeps the earlier estimate.
        store_.setError(std::string(failure.what()));
        return;
    }
    updateVisibility();
}

void FlightPlannerView::loadInitialInputs()
{
    // Only the first call acts, so a later show keeps the user's edits.
    if (initialized_) {
        return;
    }
    initialized_ = true;
    if (const auto& saved = store_.savedFlight()) {
        const FlightPlan& plan = saved->plan;
        origin_ = plan.departureAirport;
        destination_ = plan.arrivalAirport;
        departure_ = plan.departure;
        arrival_ = plan.arrival;
        profile_ = plan.profile;
        asr_ = plan.asr;
        // With a saved flight, the store's estimate for it is held as well, so its results can
        // show without pressing the button again.
        estimate_ = store_.flightEstimate();
        fajrAngle_ = plan.fajrAngle;
        ishaAngle_ = plan.ishaAngle;
        ramadanIshaExtension_ = plan.ramadanIshaExtension;
        hijriMethod_ = plan.hijriMethod;
    } else {
        // Without a saved flight only the method settings come from the preferences; the airports
        // and times keep the constructor's defaults.
        const PrayerCore::AppPreferences& preferences = store_.preferences();
        profile_ = preferences.profile;
        asr_ = preferences.asr;
        fajrAngle_ = preferences.fajrAngle;
        ishaAngle_ = preferences.ishaAngle;
        ramadanIshaExtension_ = preferences.ramadanIshaExtension;
        hijriMethod_ = preferences.hijriMethod;
    }
    syncInputs();
    updateVisibility();
}

void FlightPlannerView::selectAirport(const FlightAirport& airport, Endpoint endpoint)
{
    (endpoint == Endpoint::origin ? origin_ : destination_) = airport;
    // The estimate is always dropped here, so its results disappear until a new estimate is made.
    estimate_.reset();
    // Only this side is resynced. The instant is kept, so the picker now shows the same moment in
    // the new airport's wall time.
    syncSide(endpoint == Endpoint::origin ? *departureSide_ : *arrivalSide_);
    updateVisibility();
}

void FlightPlannerView::removeSavedFlight()
{
    store_.removeFlight();
    estimate_.reset();
    updateVisibility();
}

std::string FlightPlannerView::utcText(Heliq::Date instant) const
{
    // Always formats at offset 0 but in the current language's locale; on any failure the text is
    // empty.
    const auto formatter = platform::DateFormatter::make("d MMM yyyy · HH:mm 'UTC'",
                                                         store_.preferences().language.locale(),
                                                         platform::TimeZone::gmt());
    if (!formatter) {
        return {};
    }
    return formatter->format(instant).value_or(std::string());
}

bool FlightPlannerView::showsResults() const
{
    if (!estimate_) {
        return false;
    }
    const std::optional<FlightPlan> plan = makePlan();
    // The plans are compared whole, identifier included, so any changed input hides the results.
    return plan && *plan == estimate_->plan;
}

void FlightPlannerView::openAirportSearch(Endpoint endpoint)
{
    // Only one sheet at a time: a press while a sheet is open is ignored.
    if (sheet_) {
        return;
    }
    // airportSelection_ names the side being chosen for as long as the sheet is open.
    airportSelection_ = endpoint;
    sheet_ = new AirportSearchView(
        store_, endpoint == Endpoint::origin ? AirportSearchView::Side::departure : AirportSearchView::Side::arrival,
        [this, endpoint](const FlightAirport& airport) { selectAirport(airport, endpoint); }, this);
    // WindowModal blocks the planner's window until the sheet finishes.
    sheet_->setWindowModality(Qt::WindowModal);
    connect(sheet_, &QDialog::finished, this, [this, endpoint] {
        airportSelection_.reset();
        if (sheet_) {
            // deleteLater rather than delete, because this runs inside the sheet's own finished
            // signal.
            sheet_->deleteLater();
            sheet_ = nullptr;
        }
        // The keyboard goes on from the button that opened the sheet, which reads the airport now set,
        // whatever had the focus before (a screen reader's press on the button moves no focus).
        Side& side = endpoint == Endpoint::origin ? *departureSide_ : *arrivalSide_;
        side.button->setFocus(Qt::OtherFocusReason);
    });
    sheet_->open();
}

// ---- results ----

void FlightPlannerView::updateResults()
{
    // Hides the slot but keeps the built group and its key, so a later match can reuse them.
    if (!showsResults()) {
        resultsSlot_->hide();
        return;
    }
    // The key covers the estimate, the chosen clock, all the preferences and whether a flight is
    // active; an equal key skips the refill.
    ResultsKey key {*estimate_, clock_, store_.preferences(), store_.activeFlight().has_value()};
    if (!resultsKey_ || !(*resultsKey_ == key)) {
        // Built once, then filled in place: this may run inside one of the group's own controls' signals
        // (the clock), which therefore must stay.
        if (!results_) {
            results_ = buildResults();
            resultsSlotLayout_->addWidget(results_->group);
            results_->group->show();
            // Made after the form, the results would come last with the Tab key; they stand between the
            // estimate button and the saved flight.
            std::vector<QWidget*> stops {calculate_};
            // The tab stops are read once, when the group is built, and chained from the estimate
            // button through the results to the remove button.
            const std::vector<QWidget*> shown = TabOrder::stopsIn(*results_->group);
            stops.insert(stops.end(), shown.begin(), shown.end());
            stops.push_back(removeSaved_);
            TabOrder::chain(stops);
        }
        fillResults(*results_, *estimate_);
        // The key is stored only after a successful fill; resetting it, as changeEvent does,
        // forces the next fill.
        resultsKey_ = std::make_unique<ResultsKey>(std::move(key));
    }
    resultsSlot_->show();
}

} // namespace Orvessa
