/*
 * Tests the flight planner view against a store built by the test harness: its starting inputs,
 * when its results appear and disappear, the airport search sheet driven by clicks, keys and
 * accessibility actions, and the result widgets (event rows, chart, airport-day sections, and the
 * save and activate buttons). Each test calls makeStore before building any view, because a view
 * takes *store and the fixture's store stays null until then. makeView shows the view once, as the
 * main window does, which is what lets it load its inputs. The helpers find widgets by object name
 * and read only what is visible, so the checks see what a user sees.
 */
#include "app/views/planner/FlightPlannerView.hpp"

#include "app/views/planner/AirportSearchView.hpp"
#include "app/views/today/FlightStatusView.hpp"
#include "app/views/planner/PlannerAirportButton.hpp"
#include "app/views/style/StepButton.hpp"
#include "tests/app/views/ViewTesting.hpp"

#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Flight/AirportCatalog.hpp"
#include "PrayerCore/Flight/FlightError.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"
#include "PrayerCore/Sharing/SharedData.hpp"

#include <QAccessible>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <QKeySequence>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace AppStoreTesting;
using Orvessa::AirportSearchView;
using Orvessa::FlightPlannerView;
using Endpoint = FlightPlannerView::Endpoint;

// Builds an instant from Gregorian fields read in GMT. The dereference assumes the fields form a
// valid date; for example, utc(2025, 3, 9, 10, 0, 30) is 10:00:30 UTC on 9 March 2025.
Heliq::Date utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return *platform::Calendar::gregorianGMT().date({year, month, day, hour, minute, second});
}

// Looks up a catalog airport by its code. The dereference assumes the code is in the catalog,
// which must hold for every code these tests pass.
FlightAirport airport(const char* code)
{
    return *AirportCatalog::airport(code);
}

// Returns the text of the named label, or an empty string when no such label exists or it is
// hidden within root. One call can therefore check both the wording and the absence of a line.
QString visibleText(const QWidget& root, const char* name)
{
    auto* label = ViewTesting::find<QLabel>(root, name);
    return label && label->isVisibleTo(&root) ? label->text() : QString();
}

// What a screen reader says of the widget.
QString spoken(QWidget* widget, QAccessible::Text text = QAccessible::Name)
{
    // The placeholder returned when Qt has no accessible interface makes a failing comparison show
    // the cause, rather than quietly matching an expected empty string.
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
    return node ? node->text(text) : QString("<not accessible>");
}

// Collects, in child order, the texts of the visible labels that share this object name. Rows that
// are hidden but still in the tree are not counted.
QStringList texts(const QWidget& root, const char* name)
{
    QStringList result;
    for (QLabel* label : root.findChildren<QLabel*>(QString::fromUtf8(name))) {
        if (label->isVisibleTo(&root)) {
            result << label->text();
        }
    }
    return result;
}

// Presses a key where the keyboard focus of the window is, as typing does.
void press(QWidget& window, int key, QChar text = {})
{
    // Falls back to the window itself when nothing has focus, so a key event is never sent to a
    // null widget.
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    // Backtab carries Shift because that is how a Shift+Tab press arrives; every other key is sent
    // without modifiers.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
    // A null QChar gives an empty event text, so navigation keys carry no characters while typed
    // letters carry their own.
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text.isNull() ? QString() : QString(text));
    // sendEvent delivers at once, so the next statement already sees the key's effect without
    // processing the event queue.
    QApplication::sendEvent(target, &event);
}

// The harness owns the temporary folder, the fake clock, the location status and the stored
// settings that each store is made from.
class FlightPlannerViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing of the real home folder is read or written.
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            // One folder per XDG variable, all inside the harness folder, so config, data and
            // runtime paths resolve to test space.
            const auto folder = harness.folder.path() / variable;
            std::filesystem::create_directories(folder);
            // Owner-only permissions, as the XDG base directory rules require of the runtime
            // directory.
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            ::setenv(variable, folder.c_str(), 1);
        }
        // The application is set up only after the variables point at the test folders, so nothing
        // that reads them sees the real home folder.
        ViewTesting::application();
    }
    // Runs pending deleteLater deletions before the next test, so widgets a test scheduled for
    // deletion do not outlive it.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The preferences and a denied location status are stored before the store is made, so the new
    // store starts from them. Calling this again replaces the fixture's store, which destroys the
    // old one; any view still holding it must be gone first.
    AppStore& makeStore(const AppPreferences& preferences = manualPreferences())
    {
        harness.storePreferences(preferences);
        harness.location.status = static_cast<int>(platform::LocationAuthorizationStatus::denied);
        store = harness.makeStore();
        harness.settle();
        return *store;
    }

    // A planner shown once, as the main window shows it.
    std::unique_ptr<FlightPlannerView> makeView()
    {
        // The height leaves room for every section, so visibility checks are not affected by
        // clipping.
        auto view = std::make_unique<FlightPlannerView>(*store);
        view->resize(720, 1400);
        // Showing matters: a planner that is built but never shown stays uninitialized, as the
        // first test checks, while a shown one takes its method from the preferences or from the
        // saved flight.
        view->show();
        return view;
    }

    // Each call draws a fresh random id, so two plans made from the same arguments still differ.
    // The profile is set to the same default the planner starts with.
    static FlightPlan plan(const char* from, const char* to, Heliq::Date departure, Heliq::Date arrival)
    {
        FlightPlan result;
        result.id = UUID::random();
        result.departureAirport = airport(from);
        result.arrivalAirport = airport(to);
        result.departure = departure;
        result.arrival = arrival;
        result.profile = CalculationProfile::muslimWorldLeague;
        return result;
    }

    static QPushButton* button(const QWidget& view, const char* name) { return ViewTesting::find<QPushButton>(view, name); }
    // Requires both the view's own flag and the results slot being visible, so a flag that
    // disagrees with what is on screen fails the check.
    static bool resultsShown(const FlightPlannerView& view)
    {
        auto* slot = ViewTesting::find<QWidget>(view, "flightPlanner.resultsSlot");
        return view.showsResults() && slot->isVisibleTo(&view);
    }
    // The departure airport and times of the planner set to this flight, then estimated.
    static void estimate(FlightPlannerView& view, const char* from, const char* to, Heliq::Date departure,
                         Heliq::Date arrival)
    {
        // The airports are chosen before the times because each picker holds wall time in its
        // airport's zone, as setTime writes it. Choosing an airport also clears any earlier
        // estimate before the click.
        view.selectAirport(airport(from), Endpoint::origin);
        view.selectAirport(airport(to), Endpoint::destination);
        setTime(view, "flightPlanner.departureTime", departure, airport(from));
        setTime(view, "flightPlanner.arrivalTime", arrival, airport(to));
        button(view, "flight.calculate")->click();
    }
    // Types a wall time into a picker, in the airport's zone.
    static void setTime(FlightPlannerView& view, const char* picker, Heliq::Date instant, const FlightAirport& at)
    {
        // Splits the instant into wall-clock fields in the airport's named zone; for example,
        // 05:30 UTC on 2 November 2025 at JFK gives 01:30.
        const auto fields = platform::Calendar::gregorian(*platform::TimeZone::named(at.timeZoneID)).components(instant);
        // The fields go in as a UTC-tagged QDateTime so the test machine's own zone cannot shift
        // them. The view then maps that wall time back to an instant in the airport's zone.
        ViewTesting::find<QDateTimeEdit>(view, picker)
            ->setDateTime(QDateTime(QDate(int(*fields->year), int(*fields->month), int(*fields->day)),
                                    QTime(int(*fields->hour), int(*fields->minute)), Qt::UTC));
    }

    StoreHarness harness;
    std::unique_ptr<AppStore> store;
};

// ---- initial state and loading ----

TEST_F(FlightPlannerViewTest, InitialTimesRoundTheCreationTimeUpToAWholeMinute)
{
    struct Case {
        Heliq::Date created;
        Heliq::Date departure;
    };
    // A creation time of 10:00:30 rounds up to 10:01; an exact 10:00 stays as it is. Either way,
    // departure is the same clock time one day later.
    const Case cases[] = {
        {utc(2025, 3, 9, 10, 0, 30), utc(2025, 3, 10, 10, 1)},
        {utc(2025, 3, 9, 10, 0, 0), utc(2025, 3, 10, 10, 0)},
    };
    makeStore();
    for (const Case& c : cases) {
        // The fake clock is set before each view is built, because the initial times come from the
        // moment of construction.
        harness.clock.current = c.created;
        FlightPlannerView view(*store);
        EXPECT_EQ(view.departure(), c.departure);
        // Minus a day plus 34 hours is ten hours after departure; in the first case that is 20:01
        // UTC on 10 March.
        EXPECT_EQ(view.arrival(), c.departure - 86400 + 34 * 3600);
        EXPECT_EQ(view.origin()->code, "CGK");
        EXPECT_EQ(view.destination()->code, "JED");
        EXPECT_EQ(view.profile(), CalculationProfile::muslimWorldLeague);
        // This view was never shown, so it has not loaded from the preferences, yet it already
        // holds the defaults checked above.
        EXPECT_FALSE(view.initialized());
        EXPECT_EQ(view.clock(), FlightClock::utc);
    }
}

TEST_F(FlightPlannerViewTest, WithoutSavedFlightTheMethodComesFromThePreferencesOnce)
{
    AppPreferences preferences = manualPreferences();
    preferences.profile = CalculationProfile::custom;
    preferences.asr = AsrConvention::hanafi;
    preferences.fajrAngle = 19.5;
    preferences.ishaAngle = 17;
    preferences.ramadanIshaExtension = false;
    preferences.hijriMethod = HijriMethod::civil;
    // Every method field is set away from its default, so a value the form failed to copy from the
    // preferences would show up.
    makeStore(preferences);
    auto view = makeView();

    // The preferences are read when the view is first shown, which is what marks it initialized.
    EXPECT_TRUE(view->initialized());
    EXPECT_EQ(view->profile(), CalculationProfile::custom);
    EXPECT_EQ(view->asr(), AsrConvention::hanafi);
    EXPECT_EQ(view->fajrAngle(), 19.5);
    EXPECT_EQ(view->ishaAngle(), 17);
    EXPECT_FALSE(view->ramadanIshaExtension());
    EXPECT_EQ(view->hijriMethod(), HijriMethod::civil);
    EXPECT_EQ(view->origin()->code, "CGK");
    EXPECT_EQ(view->destination()->code, "JED");
    EXPECT_EQ(ViewTesting::find<QComboBox>(*view, "flight.method")->currentText(), "Custom angles");
    EXPECT_EQ(visibleText(*view, "flightPlanner.fajrAngle.label"), "Fajr angle: 19.5°");
    // With no saved flight there is nothing to estimate until the user asks.
    EXPECT_FALSE(view->estimate());

    // Later changes of the preferences stay out of the form, also when it is shown again.
    AppPreferences changed = store->preferences();
    // A change made after the first showing, then a hide and show, must not reach the form: the
    // preferences are read only once.
    changed.profile = CalculationProfile::egyptian;
    store->setPreferences(changed);
    view->hide();
    view->show();
    EXPECT_EQ(view->profile(), CalculationProfile::custom);
}

TEST_F(FlightPlannerViewTest, ASavedFlightGivesEveryInputAndTheStoredEstimate)
{
    makeStore();
    // The departure has 30 seconds that the view keeps; unlike the creation time, a saved flight's
    // times are taken as stored and not rounded.
    FlightPlan saved = plan("KUL", "MED", utc(2025, 4, 1, 14, 0, 30), utc(2025, 4, 1, 23, 0));
    saved.profile = CalculationProfile::custom;
    saved.asr = AsrConvention::hanafi;
    saved.fajrAngle = 18.5;
    saved.ishaAngle = 17.5;
    saved.ramadanIshaExtension = false;
    saved.hijriMethod = HijriMethod::civil;
    store->saveFlight(saved, false);
    ASSERT_TRUE(store->savedFlight());

    auto view = makeView();
    EXPECT_EQ(view->origin(), saved.departureAirport);
    EXPECT_EQ(view->destination(), saved.arrivalAirport);
    EXPECT_EQ(view->departure(), saved.departure);
    EXPECT_EQ(view->arrival(), saved.arrival);
    // makePlan rebuilding the saved plan exactly shows that every input, including the id and the
    // method fields, came from the saved flight.
    EXPECT_EQ(view->makePlan(), saved);
    EXPECT_EQ(view->estimate(), store->flightEstimate());
    EXPECT_TRUE(resultsShown(*view));
    EXPECT_EQ(visibleText(*view, "results.route.header"), "KUL → MED");
    // The saved-flight panel is visible while the active-flight panel stays hidden, because this
    // flight was saved without being activated.
    EXPECT_TRUE(ViewTesting::find<QWidget>(*view, "flightPlanner.saved")->isVisibleTo(view.get()));
    EXPECT_FALSE(ViewTesting::find<QWidget>(*view, "flightPlanner.active")->isVisibleTo(view.get()));
}

TEST_F(FlightPlannerViewTest, MakePlanTakesTheIdentifierOfTheSavedFlightThenTheEstimateThenANewOne)
{
    makeStore();
    FlightPlannerView view(*store);
    // With neither an estimate nor a saved flight, each call creates a new identifier.
    const UUID fresh = view.makePlan()->id;
    EXPECT_NE(view.makePlan()->id, fresh);

    view.estimateFlightPrayers();
    ASSERT_TRUE(view.estimate());
    // Once an estimate exists, the plan reuses its id, so saving keeps the estimate's identity.
    EXPECT_EQ(view.makePlan()->id, view.estimate()->plan.id);
    EXPECT_TRUE(view.showsResults());

    const FlightPlan saved = plan("CGK", "JED", view.departure(), view.arrival());
    // A saved flight's id takes priority over the estimate's, even for a plan made earlier from
    // the same airports and times.
    store->saveFlight(saved, false);
    EXPECT_EQ(view.makePlan()->id, saved.id);
}

// ---- showing and hiding the results ----

TEST_F(FlightPlannerViewTest, AnEditHidesTheResultsAndUndoingItShowsThemAgain)
{
    makeStore();
    auto view = makeView();
    button(*view, "flight.calculate")->click();
    ASSERT_TRUE(resultsShown(*view));
    // The estimate is copied so the later checks can show that editing hides it without changing
    // it.
    const FlightEstimate held = *view->estimate();

    auto* asr = ViewTesting::find<QComboBox>(*view, "flightPlanner.asr");
    // Index 1 is Hanafi, as the next check confirms; index 0 restores the original convention.
    asr->setCurrentIndex(1);
    EXPECT_EQ(view->asr(), AsrConvention::hanafi);
    // The results hide as soon as an input differs from the estimated plan, but the estimate
    // itself is kept.
    EXPECT_FALSE(resultsShown(*view));
    EXPECT_EQ(view->estimate(), held);
    asr->setCurrentIndex(0);
    // Returning the input to its estimated value shows the same results again without estimating
    // anew.
    EXPECT_TRUE(resultsShown(*view));

    const Heliq::Date departure = view->departure();
    // Moving the departure an hour later, then back, follows the same hide-and-show rule for
    // times.
    setTime(*view, "flightPlanner.departureTime", departure + 3600, airport("CGK"));
    EXPECT_EQ(view->departure(), departure + 3600);
    EXPECT_FALSE(resultsShown(*view));
    setTime(*view, "flightPlanner.departureTime", departure, airport("CGK"));
    EXPECT_TRUE(resultsShown(*view));
    EXPECT_EQ(view->estimate(), held);
}

TEST_F(FlightPlannerViewTest, ChoosingAnAirportEvenTheSameOneClearsTheEstimate)
{
    makeStore();
    auto view = makeView();
    button(*view, "flight.calculate")->click();
    ASSERT_TRUE(view->estimate());
    // Choosing the airport already set still clears the estimate, unlike edits that can be undone,
    // so a new click is needed.
    view->selectAirport(airport("CGK"), Endpoint::origin);
    EXPECT_FALSE(view->estimate());
    EXPECT_FALSE(resultsShown(*view));
    button(*view, "flight.calculate")->click();
    EXPECT_TRUE(resultsShown(*view));
}

// ---- the itinerary ----

TEST_F(FlightPlannerViewTest, ARepeatedLocalHourOffersBothInstantsInUTC)
{
    makeStore();
    auto view = makeView();
    view->selectAirport(airport("JFK"), Endpoint::origin);
    auto* repeated = ViewTesting::find<QComboBox>(*view, "flightPlanner.departureRepeatedTime");

    // New York sets its clocks back from 02:00 to 01:00 on 2 November 2025: 01:30 happens twice.
    setTime(*view, "flightPlanner.departureTime", utc(2025, 11, 2, 5, 30), airport("JFK"));
    EXPECT_EQ(view->departure(), utc(2025, 11, 2, 5, 30));
    ASSERT_TRUE(repeated->isVisibleTo(view.get()));
    ASSERT_EQ(repeated->count(), 2);
    EXPECT_EQ(repeated->itemText(0), "2 Nov 2025 · 05:30 UTC");
    EXPECT_EQ(repeated->itemText(1), "2 Nov 2025 · 06:30 UTC");
    // The earlier instant is chosen first, and the single UTC line is hidden while the two choices
    // are offered.
    EXPECT_EQ(repeated->currentIndex(), 0);
    EXPECT_TRUE(visibleText(*view, "flightPlanner.departureUTCText").isEmpty());

    // Emitting activated acts as the user picking the second entry, which moves the departure an
    // hour later without changing the wall time shown.
    emit repeated->activated(1);
    EXPECT_EQ(view->departure(), utc(2025, 11, 2, 6, 30));
    EXPECT_EQ(ViewTesting::find<QDateTimeEdit>(*view, "flightPlanner.departureTime")->time(), QTime(1, 30));

    // 07:30 UTC is 02:30 EST, which happens only once, so the choice disappears and the single UTC
    // line returns.
    setTime(*view, "flightPlanner.departureTime", utc(2025, 11, 2, 7, 30), airport("JFK"));
    EXPECT_FALSE(repeated->isVisibleTo(view.get()));
    EXPECT_EQ(visibleText(*view, "flightPlanner.departureUTCText"), "2 Nov 2025 · 07:30 UTC");
}

TEST_F(FlightPlannerViewTest, MethodRowsFollowTheChosenProfile)
{
    makeStore();
    auto view = makeView();
    auto* method = ViewTesting::find<QComboBox>(*view, "flight.method");
    const auto& profiles = allCases<CalculationProfile>();
    // The combo lists the profiles in allCases order, which is what lets the index map directly to
    // a profile below.
    ASSERT_EQ(method->count(), int(profiles.size()));
    for (std::size_t index = 0; index < profiles.size(); ++index) {
        const CalculationProfile profile = profiles[index];
        method->setCurrentIndex(int(index));
        SCOPED_TRACE(std::string(rawValue(profile)));
        EXPECT_EQ(view->profile(), profile);
        const bool custom = profile == CalculationProfile::custom;
        const bool ummAlQura = profile == CalculationProfile::ummAlQura;
        const bool indonesian = profile == CalculationProfile::kemenag || profile == CalculationProfile::muhammadiyah;
        // The angle rows appear only for custom angles, the Ramadan extension and its note only
        // for Umm al-Qura, and the Indonesian note only for the two Indonesian profiles.
        EXPECT_EQ(ViewTesting::find<QWidget>(*view, "flightPlanner.fajrAngle")->isVisibleTo(view.get()), custom);
        EXPECT_EQ(ViewTesting::find<QWidget>(*view, "flightPlanner.ishaAngle")->isVisibleTo(view.get()), custom);
        EXPECT_EQ(ViewTesting::find<QCheckBox>(*view, "flightPlanner.ramadanIshaExtension")->isVisibleTo(view.get()),
                  ummAlQura);
        EXPECT_EQ(!visibleText(*view, "flightPlanner.ramadanNote").isEmpty(), ummAlQura);
        EXPECT_EQ(!visibleText(*view, "flightPlanner.indonesianNote").isEmpty(), indonesian);
    }
    // The method of the form never becomes the user's own.
    EXPECT_EQ(store->preferences().profile, manualPreferences().profile);
}

TEST_F(FlightPlannerViewTest, AngleSteppersMoveByHalfDegreesWithinTheirRange)
{
    AppPreferences preferences = manualPreferences();
    preferences.profile = CalculationProfile::custom;
    // 29.5 is one half-degree step below the point where the increment stops accepting presses.
    preferences.fajrAngle = 29.5;
    makeStore(preferences);
    auto view = makeView();
    auto* fajr = ViewTesting::find<QWidget>(*view, "flightPlanner.fajrAngle");
    auto* up = fajr->findChild<QAbstractButton*>("stepper.increment");
    up->click();
    // One press adds half a degree, and the label shows one decimal place.
    EXPECT_EQ(view->fajrAngle(), 30);
    EXPECT_EQ(visibleText(*view, "flightPlanner.fajrAngle.label"), "Fajr angle: 30.0°");
    // At the end of the range it takes no press, and keeps the focus a press there left on it.
    EXPECT_FALSE(qobject_cast<Orvessa::StepButton*>(up)->isAvailable());
    EXPECT_TRUE(up->isEnabled());
}

TEST_F(FlightPlannerViewTest, TheEstimateButtonLeavesBadTimesToTheEstimator)
{
    makeStore();
    auto view = makeView();
    auto* calculate = button(*view, "flight.calculate");
    // The accessible name is the visible wording; the object name is used only to find the widget.
    EXPECT_EQ(spoken(calculate), "Estimate flight prayers") << "the identifier is the object name only";
    // The button stays enabled however the times are set, because the estimator, not the form,
    // judges the plan.
    EXPECT_TRUE(calculate->isEnabled());

    // An arrival an hour before departure gives no estimate, and the store reports the
    // invalid-plan error.
    setTime(*view, "flightPlanner.arrivalTime", view->departure() - 3600, airport("JED"));
    calculate->click();
    EXPECT_FALSE(view->estimate());
    EXPECT_EQ(store->error(), FlightError(FlightError::invalidPlan).errorDescription());

    // An earlier estimate survives a failed one.
    setTime(*view, "flightPlanner.arrivalTime", view->departure() + 9 * 3600, airport("JED"));
    calculate->click();
    ASSERT_TRUE(view->estimate());
    const FlightEstimate held = *view->estimate();
    // A 30-hour flight yields no new estimate here, and the earlier one is left in place rather
    // than cleared.
    setTime(*view, "flightPlanner.arrivalTime", view->departure() + 30 * 3600, airport("JED"));
    calculate->click();
    EXPECT_EQ(view->estimate(), held);
}

TEST_F(FlightPlannerViewTest, AnUnreadableSavedFlightDisablesTheEstimateUntilItIsRemoved)
{
    // Bytes that cannot be read as a flight are stored under the flight key before the store is
    // made, so loading fails at start.
    harness.standard().set(SharedData::flightKey, platform::PropertyListValue::data("{not a flight"));
    makeStore();
    ASSERT_TRUE(store->flightLoadFailed());
    auto view = makeView();
    // Estimating is blocked while the unreadable data remains, and the note says how to recover.
    EXPECT_FALSE(button(*view, "flight.calculate")->isEnabled());
    EXPECT_EQ(visibleText(*view, "flightPlanner.unreadableNote"),
              "Saved flight could not be read. Remove the saved flight to start again.");

    // Removing the saved flight clears the load failure and enables estimating again.
    button(*view, "flightPlanner.removeSavedFlight")->click();
    EXPECT_FALSE(store->flightLoadFailed());
    EXPECT_TRUE(button(*view, "flight.calculate")->isEnabled());
    EXPECT_FALSE(ViewTesting::find<QWidget>(*view, "flightPlanner.saved")->isVisibleTo(view.get()));
}

TEST_F(FlightPlannerViewTest, RemovingTheSavedFlightDropsTheEstimate)
{
    makeStore();
    // A saved flight gives the planner an estimate when shown, so there is something for removal
    // to drop.
    store->saveFlight(plan("CGK", "JED", utc(2025, 4, 1, 1, 0), utc(2025, 4, 1, 10, 0)), false);
    auto view = makeView();
    ASSERT_TRUE(view->estimate());
    view->removeSavedFlight();
    EXPECT_FALSE(store->savedFlight());
    EXPECT_FALSE(view->estimate());
    EXPECT_FALSE(resultsShown(*view));
}

// ---- the airport search sheet ----

TEST_F(FlightPlannerViewTest, TheSearchSheetListsMatchesAndSetsTheChosenSide)
{
    makeStore();
    auto view = makeView();
    // An estimate is made first, so picking an airport later has one to clear.
    button(*view, "flight.calculate")->click();
    auto* origin = ViewTesting::find<Orvessa::PlannerAirportButton>(*view, "flight.origin");
    EXPECT_EQ(spoken(origin), "Departure airport");
    // The description joins the airport title and its time zone with a comma, while the name stays
    // the caption.
    EXPECT_EQ(spoken(origin, QAccessible::Description), "CGK · Soekarno-Hatta International Airport, Asia/Jakarta");
    EXPECT_EQ(origin->captionText(), "Departure airport");
    EXPECT_EQ(origin->titleText(), "CGK · Soekarno-Hatta International Airport");
    EXPECT_EQ(origin->zoneText(), "Asia/Jakarta");

    origin->click();
    AirportSearchView* sheet = view->airportSearch();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(view->airportSelection(), Endpoint::origin);
    EXPECT_EQ(sheet->size(), QSize(620, 460));
    EXPECT_EQ(sheet->windowTitle(), "Choose departure airport");
    auto* hint = ViewTesting::find<QLabel>(*sheet, "airportSearch.hint");
    auto* list = ViewTesting::find<QListWidget>(*sheet, "airportSearch.results");
    auto* field = ViewTesting::find<QLineEdit>(*sheet, "airportSearch.query");
    EXPECT_TRUE(hint->isVisibleTo(sheet));
    EXPECT_EQ(hint->text(), "Search by airport code, name or city.");
    EXPECT_EQ(field->placeholderText(), "Airport code, name or city");
    // The hint is shown and the list stays empty until something is typed.
    EXPECT_EQ(list->count(), 0);

    // A query of only spaces hides the hint but matches nothing.
    field->setText("   ");
    EXPECT_FALSE(hint->isVisibleTo(sheet));
    EXPECT_EQ(list->count(), 0);

    // A lowercase city name matches, and the airport code is carried in the item's user role.
    field->setText("kuala lumpur");
    ASSERT_GT(list->count(), 0);
    EXPECT_EQ(list->item(0)->data(Qt::UserRole).toString(), "KUL");
    const QStringList rows = texts(*list, "airportSearch.rowDetail");
    EXPECT_EQ(rows.value(0), "Kuala Lumpur · Malaysia · Asia/Kuala_Lumpur");

    // Emitting itemClicked acts as a click on the first row; choosing closes the sheet and clears
    // which side was being chosen.
    emit list->itemClicked(list->item(0));
    EXPECT_EQ(view->origin()->code, "KUL");
    EXPECT_FALSE(view->estimate());
    EXPECT_FALSE(view->airportSearch());
    EXPECT_FALSE(view->airportSelection());
    EXPECT_EQ(origin->titleText(), "KUL · Kuala Lumpur International Airport");
}

// A screen reader's action on a result chooses it, as a click or Enter does; also on the result the arrow
// keys already stand on, which is then selected.
TEST_F(FlightPlannerViewTest, AResultIsChosenByTheScreenReadersAction)
{
    makeStore();
    const struct {
        const char* name;
        const char* side;
        Endpoint endpoint;
        const char* query;
        int row;
        bool current;
    } cases[] = {
        {"the first result", "flight.origin", Endpoint::origin, "KUL", 0, false},
        {"the result the arrow keys stand on", "flight.destination", Endpoint::destination, "jakarta", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = makeView();
        button(*view, c.side)->click();
        AirportSearchView* sheet = view->airportSearch();
        ASSERT_TRUE(sheet);
        ViewTesting::find<QLineEdit>(*sheet, "airportSearch.query")->setText(c.query);
        auto* list = ViewTesting::find<QListWidget>(*sheet, "airportSearch.results");
        ASSERT_GT(list->count(), c.row);
        // The code is read before the action, because choosing closes the sheet.
        const std::string code = sheet->results()[std::size_t(c.row)].code;
        if (c.current) {
            // Setting the current row also selects it, the state arrow keys leave behind.
            list->setCurrentRow(c.row);
            ASSERT_TRUE(list->item(c.row)->isSelected());
        }

        // The list's accessible child at the row index is the entry a screen reader reaches, and
        // its name must match the item's accessible text.
        QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(list)->child(c.row);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->role(), QAccessible::ListItem);
        EXPECT_EQ(entry->text(QAccessible::Name), list->item(c.row)->data(Qt::AccessibleTextRole).toString());
        ASSERT_NE(entry->actionInterface(), nullptr);
        // Press is the only action the entry offers, and it chooses the airport as a click does.
        ASSERT_EQ(entry->actionInterface()->actionNames(), QStringList {QAccessibleActionInterface::pressAction()});
        entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Lets any work queued by the action run before the sheet and the chosen side are checked.
        QCoreApplication::processEvents();

        EXPECT_FALSE(view->airportSearch());
        EXPECT_FALSE(view->airportSelection());
        // Reads whichever side the case opened the sheet for.
        const std::optional<FlightAirport> chosen =
            c.endpoint == Endpoint::origin ? view->origin() : view->destination();
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->code, code);
    }
}

// As in any search with suggestions: Down from the field moves into the results, Up from the first result
// goes back, and Enter in the field chooses the highlighted result, or else the first.
TEST_F(FlightPlannerViewTest, TheSearchIsUsedByKeys)
{
    makeStore();
    const struct {
        const char* name;
        const char* query;
        std::vector<int> keys;
        // For the Shift+Tab case: three Downs highlight rows 0, 1 and 2, Shift+Tab returns to the
        // field, and Enter then chooses row 2.
        int chosen;               // the result chosen, by its row
    } cases[] = {
        {"Enter in the field", "FRA", {Qt::Key_Return}, 0},
        {"Down, then Enter", "FRA", {Qt::Key_Down, Qt::Key_Return}, 0},
        {"Down twice, then Enter", "jakarta", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}, 1},
        {"Down and Up, back in the field, then Enter", "jakarta",
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Return}, 0},
        {"the third result, Shift+Tab back to the field, then Enter", "international",
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Backtab, Qt::Key_Return}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = makeView();
        button(*view, "flight.destination")->click();
        AirportSearchView* sheet = view->airportSearch();
        ASSERT_TRUE(sheet);
        auto* field = ViewTesting::find<QLineEdit>(*sheet, "airportSearch.query");
        auto* list = ViewTesting::find<QListWidget>(*sheet, "airportSearch.results");
        // The sheet opens with the field focused, so typing goes straight into the query.
        EXPECT_EQ(sheet->focusWidget(), field);
        for (const QChar letter : QString::fromUtf8(c.query)) {
            // Each letter is sent as a key event with text, so the field's own handling builds the
            // query as typing would.
            press(*sheet, Qt::Key_unknown, letter);
        }
        ASSERT_EQ(sheet->query(), c.query);
        ASSERT_GT(sheet->results().size(), std::size_t(c.chosen));
        const std::string code = sheet->results()[std::size_t(c.chosen)].code;
        for (const int key : c.keys) {
            // A choosing key closes the sheet; any keys left in the case are then not sent.
            if (!view->airportSearch()) {
                break;
            }
            // The focus is read before the press because Down acts differently in the field than
            // in the list.
            const bool inField = sheet->focusWidget() == field;
            press(*sheet, key);
            // Only a Down pressed while in the field is checked, since the first Down must move
            // focus into the list and highlight row 0.
            if (key == Qt::Key_Down && inField) {
                // Into the results, with the first highlighted.
                EXPECT_EQ(sheet->focusWidget(), list);
                EXPECT_EQ(list->currentRow(), 0);
                EXPECT_TRUE(list->currentItem()->isSelected());
            }
        }
        // Lets any queued work from choosing finish before the sheet and destination are checked.
        QCoreApplication::processEvents();
        EXPECT_FALSE(view->airportSearch());
        ASSERT_TRUE(view->destination());
        EXPECT_EQ(view->destination()->code, code);
        // The keyboard goes on from the button that opened the search.
        EXPECT_EQ(view->focusWidget(), button(*view, "flight.destination"));
    }
}

// How many airports match, or that none does, is said as the results change: on a line under the field
// and as the description of the field, whose changes a screen reader hears while the user types. Nothing
// is said for an empty query.
TEST_F(FlightPlannerViewTest, TheSearchSaysHowManyAirportsMatch)
{
    for (const AppLanguage& language : {AppLanguage::english(), AppLanguage::indonesian()}) {
        SCOPED_TRACE(language.rawValue());
        AppPreferences preferences = manualPreferences();
        preferences.language = language;
        makeStore(preferences);
        auto view = makeView();
        button(*view, "flight.origin")->click();
        AirportSearchView* sheet = view->airportSearch();
        ASSERT_TRUE(sheet);
        auto* field = ViewTesting::find<QLineEdit>(*sheet, "airportSearch.query");
        auto* status = ViewTesting::find<QLabel>(*sheet, "airportSearch.status");
        ASSERT_TRUE(status);
        // Nothing is said before anything is typed.
        EXPECT_FALSE(status->isVisibleTo(sheet));

        const struct {
            const char* query;
            bool none;
        } steps[] = {{"k", false}, {"kul", false}, {"kulzz", true}, {"", false}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.query);
            field->setText(QString::fromUtf8(step.query));
            const std::size_t count = sheet->results().size();
            QString expected;
            if (step.none) {
                ASSERT_EQ(count, 0u);
                expected = QString::fromStdString(language.text("No airports found"));
            } else if (*step.query != '\0') {
                ASSERT_GT(count, 0u);
                // The count uses the language's plural form, and the number must appear in it, so
                // a rule that drops the number fails.
                expected = QString::fromStdString(language.plural("airports.found", std::int64_t(count)));
                EXPECT_TRUE(expected.contains(QString::number(count))) << expected.toStdString();
            }
            EXPECT_EQ(status->isVisibleTo(sheet), !expected.isEmpty());
            EXPECT_EQ(status->text(), expected);
            // The status line, the field's description and what a screen reader hears must all
            // stay in step.
            EXPECT_EQ(field->accessibleDescription(), expected);
            if (!expected.isEmpty()) {
                EXPECT_EQ(spoken(field, QAccessible::Description), expected);
                EXPECT_EQ(spoken(status), expected);
            }
        }
        // The view holds the store by reference, so it is destroyed before the next makeStore
        // replaces that store.
        view.reset();
    }
}

TEST_F(FlightPlannerViewTest, DoneClosesTheSheetWithoutChoosing)
{
    makeStore();
    auto view = makeView();
    button(*view, "flight.destination")->click();
    AirportSearchView* sheet = view->airportSearch();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(view->airportSelection(), Endpoint::destination);
    EXPECT_EQ(sheet->windowTitle(), "Choose arrival airport");
    ViewTesting::find<QLineEdit>(*sheet, "airportSearch.query")->setText("LHR");
    // Done closes the sheet without choosing, even with a matching query typed.
    button(*sheet, "airportSearch.done")->click();
    EXPECT_FALSE(view->airportSearch());
    EXPECT_FALSE(view->airportSelection());
    // The destination keeps its starting value of JED.
    EXPECT_EQ(view->destination()->code, "JED");

    // The next sheet starts with an empty query.
    button(*view, "flight.destination")->click();
    ASSERT_TRUE(view->airportSearch());
    // The query is not carried over: each sheet starts empty.
    EXPECT_EQ(view->airportSearch()->query(), "");
}

// ---- results ----

TEST_F(FlightPlannerViewTest, FlightsWithoutPrayerStartsSaySo)
{
    makeStore();
    auto view = makeView();
    struct Case {
        const char* name;
        Heliq::Date departure;  // CGK to SUB, one hour, local time = UTC + 7
        bool sunrise;
    };
    // 02:00 UTC is 09:00 local time, well after sunrise; 22:30 UTC is 05:30 local time, and this
    // one-hour flight is expected to pass sunrise.
    const Case cases[] = {
        {"mid-morning", utc(2025, 3, 9, 2, 0), false},
        {"across sunrise", utc(2025, 3, 8, 22, 30), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        estimate(*view, "CGK", "SUB", c.departure, c.departure + 3600);
        ASSERT_TRUE(resultsShown(*view));
        EXPECT_EQ(visibleText(*view, "results.noPrayer"), "No prayer starts during this flight.");
        const QStringList names = texts(*view, "results.eventName");
        // Sunrise is listed as a sun event, while the no-prayer line still shows, because sunrise
        // does not count as a prayer start.
        EXPECT_EQ(names, c.sunrise ? QStringList {"Sunrise"} : QStringList {});
        EXPECT_EQ(texts(*view, "results.eventSunNote"), c.sunrise ? QStringList {"Sun event"} : QStringList {});
    }
}

// A new estimate fills the group that is there: the same widgets show the new flight, rows come and go
// with its prayer starts, and nothing of the earlier flight is left behind.
TEST_F(FlightPlannerViewTest, ANewEstimateFillsTheResultsInPlace)
{
    makeStore();
    auto view = makeView();
    estimate(*view, "CGK", "JED", utc(2025, 3, 9, 1, 0), utc(2025, 3, 9, 10, 30));
    ASSERT_TRUE(resultsShown(*view));
    // The group, chart and save button are kept so each later estimate can be checked to reuse the
    // same widgets.
    QWidget* group = ViewTesting::find<QWidget>(*view, "flightPlanner.results");
    auto* chart = ViewTesting::find<QChartView>(*view, "results.chart");
    QPushButton* save = button(*view, "results.save");
    ASSERT_TRUE(group && chart && save);

    struct Case {
        const char* name;
        const char* from;
        const char* to;
        Heliq::Date departure;
        double hours;
    };
    // The three flights change the number of prayer rows: many, none, then some again.
    const Case cases[] = {
        {"a day across the Pacific", "CGK", "LAX", utc(2025, 3, 10, 10, 35), 24},
        {"an hour without prayer starts", "CGK", "SUB", utc(2025, 3, 9, 2, 0), 1},
        {"back to a few prayer starts", "CGK", "JED", utc(2025, 3, 9, 1, 0), 9.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        estimate(*view, c.from, c.to, c.departure, c.departure + c.hours * 3600);
        ASSERT_TRUE(resultsShown(*view));
        EXPECT_EQ(ViewTesting::find<QWidget>(*view, "flightPlanner.results"), group);
        // Exactly one results group exists, so no earlier group is left hidden beside the new one.
        EXPECT_EQ(view->findChildren<QWidget*>("flightPlanner.results").size(), 1);
        EXPECT_EQ(ViewTesting::find<QChartView>(*view, "results.chart"), chart);

        const FlightEstimate& shown = *view->estimate();
        EXPECT_EQ(visibleText(*view, "results.route.header").toStdString(), shown.plan.routeName());
        QStringList names;
        QStringList times;
        // The expected rows are built from the shown estimate with the same formatting the view
        // uses: UTC clock, with the date.
        for (const auto& event : shown.events) {
            names << QString::fromStdString(title(event.prayer, store->preferences().language));
            times << QString::fromStdString(format(FlightClock::utc, event.date, shown.plan, store->preferences(), true));
        }
        EXPECT_EQ(texts(*view, "results.eventName"), names);
        EXPECT_EQ(texts(*view, "results.eventTime"), times);
        EXPECT_EQ(view->findChildren<QWidget*>("results.event").size(), shown.events.size());
        // The second series is the route's solar altitude, with one point for each route sample
        // and x given in seconds since 1970.
        auto* altitude = qobject_cast<QLineSeries*>(chart->chart()->series().value(1));
        ASSERT_TRUE(altitude);
        ASSERT_EQ(altitude->count(), int(shown.route.size()));
        EXPECT_EQ(altitude->at(0).x(), shown.route.front().date.secondsSince1970());

        // The buttons save the flight now shown.
        save->click();
        ASSERT_TRUE(store->savedFlight());
        EXPECT_EQ(store->savedFlight()->plan, shown.plan);
    }
}

TEST_F(FlightPlannerViewTest, EventRowsShowTheStartAndTheQiblaThere)
{
    makeStore();
    auto view = makeView();
    estimate(*view, "CGK", "JED", utc(2025, 3, 9, 1, 0), utc(2025, 3, 9, 10, 30));
    ASSERT_TRUE(resultsShown(*view));
    // This local name hides the fixture's estimate helper for the rest of the test.
    const FlightEstimate& estimate = *view->estimate();
    ASSERT_FALSE(estimate.events.empty());
    EXPECT_TRUE(visibleText(*view, "results.noPrayer").isEmpty());
    const QStringList times = texts(*view, "results.eventTime");
    const QStringList qibla = texts(*view, "results.eventQibla");
    ASSERT_EQ(times.size(), int(estimate.events.size()));
    const FlightPrayerEvent& first = estimate.events.front();
    EXPECT_EQ(times[0].toStdString(), format(FlightClock::utc, first.date, estimate.plan, store->preferences(), true));
    char expected[96];
    // The expected Qibla line shows the bearing with one decimal and the position with two.
    std::snprintf(expected, sizeof expected, "Qibla %.1f° · %.2f, %.2f", first.qiblaBearing, first.latitude,
                  first.longitude);
    EXPECT_EQ(qibla[0].toStdString(), expected);
    // 01:00 to 10:30 UTC gives a duration of 9 hours 30 minutes.
    EXPECT_EQ(visibleText(*view, "results.duration"), "in 9 hours 30 minutes");
}

TEST_F(FlightPlannerViewTest, TheDistanceIsRoundedHalfAwayFromZero)
{
    struct Case {
        double km;
        const char* english;
    };
    // 1234.5 km rounds up to 1235, while 1234.4 km rounds down to 1234.
    const Case cases[] = {{1234.5, "Estimated route · 1235 km"}, {1234.4, "Estimated route · 1234 km"}};
    makeStore();
    // The view is never shown, because sectionResults builds a standalone widget from the given
    // estimate.
    FlightPlannerView view(*store);
    for (const Case& c : cases) {
        FlightEstimate estimate;
        estimate.plan = plan("CGK", "SIN", utc(2025, 3, 9, 1, 0), utc(2025, 3, 9, 3, 0));
        estimate.distanceKM = c.km;
        // The returned section is owned by the caller here, and is deleted at the end of each
        // case.
        std::unique_ptr<QWidget> section(view.sectionResults(estimate));
        EXPECT_EQ(visibleText(*section, "results.distance"), c.english);
    }
}

TEST_F(FlightPlannerViewTest, SaveAndActivateNameWhatTheyDoToFlightMode)
{
    makeStore();
    auto view = makeView();
    button(*view, "flight.calculate")->click();
    EXPECT_EQ(button(*view, "results.save")->text(), "Save flight");
    auto* activate = button(*view, "flight.activate");
    EXPECT_EQ(spoken(activate), "Activate flight mode");
    EXPECT_EQ(activate->text(), "Activate flight mode");

    // Activating saves the shown plan as the active flight and keeps the results in view.
    activate->click();
    ASSERT_TRUE(store->savedFlight());
    EXPECT_TRUE(store->savedFlight()->isActive);
    EXPECT_EQ(store->savedFlight()->plan, view->estimate()->plan);
    EXPECT_TRUE(resultsShown(*view));
    // The ampersand is shown as written, not taken for a shortcut mark (which showed "Save _end flight mode").
    EXPECT_EQ(button(*view, "results.save")->text(), "Save && end flight mode");
    // No mnemonic is found in the text, which confirms the doubled ampersand shows as a single
    // literal ampersand.
    EXPECT_TRUE(QKeySequence::mnemonic(button(*view, "results.save")->text()).isEmpty());
    auto* active = ViewTesting::find<QWidget>(*view, "flightPlanner.active");
    EXPECT_TRUE(active->isVisibleTo(view.get()));
    // The status view shows the flight the store reports as active.
    EXPECT_EQ(ViewTesting::find<Orvessa::FlightStatusView>(*view, "flightStatus")->flight(), store->activeFlight());

    // While the flight is active, the save button ends flight mode and its label goes back to Save
    // flight.
    button(*view, "results.save")->click();
    EXPECT_FALSE(store->savedFlight()->isActive);
    EXPECT_EQ(button(*view, "results.save")->text(), "Save flight");
    EXPECT_FALSE(active->isVisibleTo(view.get()));

    activate = button(*view, "flight.activate");
    activate->click();
    // The end-flight-mode button also ends flight mode, like the save button does.
    button(*view, "flight.endFlightMode")->click();
    EXPECT_FALSE(store->savedFlight()->isActive);
}

TEST_F(FlightPlannerViewTest, TheChosenClockChangesEveryTimeShown)
{
    makeStore();
    auto view = makeView();
    estimate(*view, "CGK", "JED", utc(2025, 3, 9, 1, 0), utc(2025, 3, 9, 10, 30));
    ASSERT_TRUE(resultsShown(*view));
    const FlightEstimate estimate = *view->estimate();
    const AppPreferences& preferences = store->preferences();

    // Index 2 selects the arrival airport's clock, as the next check confirms.
    ViewTesting::find<QComboBox>(*view, "results.clock")->setCurrentIndex(2);
    EXPECT_EQ(view->clock(), FlightClock::arrival);
    QStringList expected;
    for (const auto& event : estimate.events) {
        expected << QString::fromStdString(format(FlightClock::arrival, event.date, estimate.plan, preferences, true));
    }
    EXPECT_EQ(texts(*view, "results.eventTime"), expected);

    const QStringList airportTimes = texts(*view, "results.airportTime");
    // Two rows before departure and two after arrival, all shown in Jeddah's zone of GMT+3 while
    // the arrival clock is chosen.
    ASSERT_EQ(airportTimes.size(), 4);
    for (const QString& time : airportTimes) {
        EXPECT_TRUE(time.endsWith("GMT+3")) << time.toStdString();
    }

    auto* chart = ViewTesting::find<QChartView>(*view, "results.chart");
    ASSERT_TRUE(chart);
    // The chart is a fixed 150 pixels tall and carries between two and four time marks.
    EXPECT_EQ(chart->height(), 150);
    auto* axis = qobject_cast<QCategoryAxis*>(chart->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_TRUE(axis);
    const QStringList labels = axis->categoriesLabels();
    EXPECT_GE(labels.size(), 2);
    EXPECT_LE(labels.size(), 4);
    for (const QString& label : labels) {
        // Each category's end value is an instant in seconds, and its label is that instant on the
        // chosen clock, without the date.
        const double mark = axis->endValue(label);
        // The zero-width spaces in the labels are removed before comparing, and no month name
        // appears.
        EXPECT_EQ(QString(label).remove(QChar(0x200B)).toStdString(),
                  format(FlightClock::arrival, Heliq::Date::since1970(mark), estimate.plan, preferences, false));
        EXPECT_FALSE(label.contains("Mar"));
    }

    // The choice outlives hiding and showing the results.
    view->selectAirport(airport("CGK"), Endpoint::origin);
    button(*view, "flight.calculate")->click();
    EXPECT_EQ(ViewTesting::find<QComboBox>(*view, "results.clock")->currentIndex(), 2);
}

TEST_F(FlightPlannerViewTest, TheChartDrawsTheRouteOverTheHorizonRule)
{
    makeStore();
    auto view = makeView();
    estimate(*view, "CGK", "JED", utc(2025, 3, 9, 1, 0), utc(2025, 3, 9, 10, 30));
    // routeChart returns a new chart widget that the caller owns.
    std::unique_ptr<QWidget> widget(view->routeChart(*view->estimate()));
    auto* chart = static_cast<QChartView*>(widget.get())->chart();
    const auto series = chart->series();
    // The horizon series comes first and the route second; the horizon is a dashed line at one
    // constant altitude.
    ASSERT_EQ(series.size(), 2);
    auto* horizon = static_cast<QLineSeries*>(series[0]);
    auto* route = static_cast<QLineSeries*>(series[1]);
    for (const QPointF& point : horizon->points()) {
        EXPECT_DOUBLE_EQ(point.y(), -0.833);
    }
    EXPECT_EQ(horizon->pen().style(), Qt::CustomDashLine);
    // The route is drawn from 61 samples, the first at the estimate's first route altitude.
    ASSERT_EQ(route->count(), 61);
    EXPECT_DOUBLE_EQ(route->at(0).y(), view->estimate()->route.front().solarAltitude);
    auto* altitude = chart->axes(Qt::Vertical).value(0);
    EXPECT_EQ(altitude->titleText(), "Solar altitude");
}

TEST_F(FlightPlannerViewTest, AirportSectionsAreStrictAtDepartureAndInclusiveAtArrival)
{
    makeStore();
    FlightPlannerView view(*store);
    const AppPreferences preferences = store->preferences();
    FlightPlan flight = plan("CGK", "JED", utc(2025, 3, 9, 0, 0), utc(2025, 3, 9, 12, 0));
    const AppPreferences calculation = flight.calculationPreferences(preferences);
    // The schedules are read for the same places and method the plan uses, so the expected rows
    // match what the view computes.
    const DailySchedule atCGK = PrayerEngine::schedule(utc(2025, 3, 9, 0, 0), flight.departureAirport.place(), calculation);
    const DailySchedule dayBefore =
        PrayerEngine::schedule(utc(2025, 3, 7, 23, 0), flight.departureAirport.place(), calculation);
    const DailySchedule atJED = PrayerEngine::schedule(utc(2025, 3, 9, 12, 0), flight.arrivalAirport.place(), calculation);
    const DailySchedule dayAfter = PrayerEngine::schedule(utc(2025, 3, 10, 12, 0), flight.arrivalAirport.place(), calculation);

    // Builds one section with one end of the flight moved to the given instant, returning its
    // header and then its times.
    auto rows = [&](bool isDeparture, Heliq::Date instant) {
        FlightEstimate estimate;
        estimate.plan = flight;
        (isDeparture ? estimate.plan.departure : estimate.plan.arrival) = instant;
        std::unique_ptr<QWidget> section(view.airportDaySchedules(estimate, isDeparture));
        QStringList result {visibleText(*section, isDeparture ? "results.beforeDeparture.header"
                                                              : "results.afterArrival.header")};
        result << texts(*section, "results.airportTime");
        return result;
    };
    // Formats a prayer time in UTC with the date, as the section rows do.
    auto time = [&](const DailySchedule& day, Prayer prayer, const FlightPlan& shownWith) {
        return QString::fromStdString(format(FlightClock::utc, day[prayer], shownWith, preferences, true));
    };

    // A departure one minute after Fajr lists the day before's Isha and that Fajr, so a start
    // before departure counts.
    EXPECT_EQ(rows(true, atCGK[Prayer::fajr] + 60),
              (QStringList {"Before departure · CGK", time(dayBefore, Prayer::isha, flight), time(atCGK, Prayer::fajr, flight)}));
    // A departure exactly at Fajr leaves Fajr out and goes back to the day before's Maghrib and
    // Isha, so the departure side is strict.
    EXPECT_EQ(rows(true, atCGK[Prayer::fajr]),
              (QStringList {"Before departure · CGK", time(dayBefore, Prayer::maghrib, flight),
                            time(dayBefore, Prayer::isha, flight)}));
    // Sunrise is never listed: just after it, the two before are Isha and Fajr.
    EXPECT_EQ(rows(true, atCGK[Prayer::sunrise] + 60),
              (QStringList {"Before departure · CGK", time(dayBefore, Prayer::isha, flight), time(atCGK, Prayer::fajr, flight)}));
    // An arrival exactly at Maghrib lists that Maghrib, so the arrival side is inclusive; one
    // second later the next two are Isha and the next day's Fajr.
    EXPECT_EQ(rows(false, atJED[Prayer::maghrib]),
              (QStringList {"After arrival · JED", time(atJED, Prayer::maghrib, flight), time(atJED, Prayer::isha, flight)}));
    EXPECT_EQ(rows(false, atJED[Prayer::maghrib] + 1),
              (QStringList {"After arrival · JED", time(atJED, Prayer::isha, flight), time(dayAfter, Prayer::fajr, flight)}));
}

TEST_F(FlightPlannerViewTest, TextsFollowTheLanguage)
{
    AppPreferences preferences = manualPreferences();
    preferences.language = AppLanguage::indonesian();
    makeStore(preferences);
    auto view = makeView();
    button(*view, "flight.calculate")->click();
    // With the language set to Indonesian before the view is made, the title and buttons start out
    // translated.
    EXPECT_EQ(view->windowTitle(), "Perencana penerbangan");
    EXPECT_EQ(button(*view, "flight.calculate")->text(), "Perkirakan waktu salat penerbangan");
    EXPECT_EQ(button(*view, "results.save")->text(), "Simpan penerbangan");
    EXPECT_TRUE(visibleText(*view, "flightPlanner.departureUTCText").endsWith("UTC"));

    AppPreferences english = store->preferences();
    english.language = AppLanguage::english();
    // Changing the language in the store updates the texts of a view that is already open.
    store->setPreferences(english);
    EXPECT_EQ(button(*view, "flight.calculate")->text(), "Estimate flight prayers");
    EXPECT_EQ(button(*view, "results.save")->text(), "Save flight");
}

} // namespace
