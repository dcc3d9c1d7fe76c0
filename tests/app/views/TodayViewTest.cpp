/*
 * Tests the today screen built on an AppStore of test doubles. Each test makes a store from a
 * StoreHarness with chosen preferences, builds a TodayView over it, and finds children by object
 * name to check which form it takes (location prompt, day column or flight card) and what its
 * labels, symbols and notes show. Harness clock ticks and button clicks drive the store, and the
 * view is expected to follow it in place.
 */
#include "tests/app/views/ShellTesting.hpp"

#include "app/views/today/CalculationNote.hpp"
#include "app/views/today/FlightStatusView.hpp"
#include "app/views/shell/LocationPrompt.hpp"
#include "app/views/style/SymbolView.hpp"
#include "app/views/today/TodayView.hpp"

#include "PrayerCore/Engine/PrayerFormat.hpp"

#include <QLayout>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ShellTesting;
using Orvessa::TodayView;

namespace {

// The harness is declared first, so it is destroyed after the store and view that were built from
// it.
class TodayViewTest : public ::testing::Test {
protected:
    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<TodayView> view;

    // The store is made before the view because the view is built over a reference to it.
    // Processing events lets work queued during construction finish before any check.
    void open(const std::optional<AppPreferences>& preferences)
    {
        store = makeStore(harness, preferences);
        view = std::make_unique<TodayView>(*store);
        QCoreApplication::processEvents();
    }
    // The view goes before the store it refers to. Flushing deferred deletes removes widgets
    // queued with deleteLater so none outlive the test.
    void TearDown() override
    {
        view.reset();
        store.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(TodayViewTest, WithoutAPlaceTheScreenIsTheLocationPrompt)
{
    // Automatic location with no manual place leaves the store without a place, which is what
    // selects the prompt form.
    AppPreferences preferences;
    preferences.automaticLocation = true;
    open(preferences);
    EXPECT_EQ(view->form(), TodayView::Form::prompt);
    EXPECT_NE(view->findChild<Orvessa::LocationPrompt*>(), nullptr);
    EXPECT_EQ(text(*view, "promptTitle"), "Prayer times, wherever you are");
    EXPECT_EQ(view->findChild<QPushButton*>("useMyLocation")->text().toStdString(), "Use My Location");
}

TEST_F(TodayViewTest, TheDayColumnShowsSixRowsWithSunriseQuietAndFiveDividers)
{
    open(manualPreferences());
    ASSERT_EQ(view->form(), TodayView::Form::day);
    EXPECT_EQ(text(*view, "placeName"), "Jakarta");
    EXPECT_EQ(text(*view, "dateLine"), "Sunday, 9 March 2025");
    EXPECT_EQ(text(*view, "hijriLine"), store->hijriText());
    // Sunrise gets a row like the five prayers, so six rows are expected.
    for (const char* prayer : {"fajr", "sunrise", "dhuhr", "asr", "maghrib", "isha"}) {
        EXPECT_NE(ViewTesting::find<QWidget>(*view, ("prayerRow-" + std::string(prayer)).c_str()), nullptr) << prayer;
    }
    EXPECT_EQ(text(*view, "prayerTitle-sunrise"), "Sunrise");
    EXPECT_EQ(text(*view, "sunEvent"), "Sun event");
    EXPECT_EQ(view->findChildren<QLabel*>("sunEvent").size(), 1);
    // Five dividers means one between each pair of the six rows and none at the ends.
    EXPECT_EQ(view->findChildren<QWidget*>("prayerDivider").size(), 5);
    const auto* sunrise = ViewTesting::find<Orvessa::SymbolView>(*view, "prayerSymbol-sunrise");
    const auto* fajr = ViewTesting::find<Orvessa::SymbolView>(*view, "prayerSymbol-fajr");
    // The secondary tone is what keeps the sunrise row quiet next to the accent tone of a prayer
    // row.
    EXPECT_EQ(sunrise->tone(), Orvessa::ViewStyle::Tone::secondary);
    EXPECT_EQ(sunrise->symbolName(), "sunrise");
    EXPECT_EQ(fajr->tone(), Orvessa::ViewStyle::Tone::accent);
    EXPECT_EQ(fajr->symbolName(), "sun.haze");
    // The expected text goes through the same PrayerFormat call on the store's schedule, so only
    // the wiring is tested, not the time format.
    EXPECT_EQ(text(*view, "prayerTime-asr"),
              PrayerFormat::time((*store->schedule())[Prayer::asr], Place::jakarta(), store->effectivePreferences()));
}

TEST_F(TodayViewTest, TheNextPrayerCardCountsDownFromTheStoresClock)
{
    open(manualPreferences()); // 13:00 in Jakarta: Asr is next
    EXPECT_EQ(text(*view, "nextCaption"), "NEXT PRAYER");
    EXPECT_EQ(text(*view, "nextTitle"), "Asr");
    // The countdown is measured from the store's now, so it follows the harness clock, not the
    // machine's.
    EXPECT_EQ(text(*view, "nextCountdown"), PrayerFormat::countdown(store->next()->date, store->now(), AppLanguage()));
    EXPECT_EQ(text(*view, "nextTime"), PrayerFormat::time(store->next()->date, Place::jakarta(), store->preferences()));
}

TEST_F(TodayViewTest, TheTickChangesTheCountdownWithoutRebuildingTheScreen)
{
    open(manualPreferences());
    // These pointers are kept to prove the same widgets are still there after the tick.
    const QWidget* placeName = ViewTesting::find<QWidget>(*view, "placeName");
    const QWidget* asrRow = ViewTesting::find<QWidget>(*view, "prayerRow-asr");
    const std::string before = text(*view, "nextCountdown");
    const int widgets = view->findChildren<QWidget*>().size();
    // Advances the harness clock by 1800 seconds, 30 minutes, enough for the countdown text to
    // change.
    tick(harness, 30 * 60);
    // Any widget replaced through deleteLater would be gone after this flush and change the widget
    // count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ViewTesting::find<QWidget>(*view, "placeName"), placeName);
    EXPECT_EQ(ViewTesting::find<QWidget>(*view, "prayerRow-asr"), asrRow);
    EXPECT_EQ(view->findChildren<QWidget*>().size(), widgets);
    EXPECT_NE(text(*view, "nextCountdown"), before);
}

TEST_F(TodayViewTest, RemindersOffAndOnAndTheLocationLine)
{
    struct Case {
        bool reminders;
        bool automatic;
        std::string symbol;
    };
    // Reminders off expect the slashed bell and a fixed text; reminders on expect the badged bell
    // and the store's own notification text.
    for (const Case& c : {Case {false, false, "bell.slash"}, Case {true, false, "bell.badge"}}) {
        // A fresh harness and store per case keep one case's preferences out of the other.
        StoreHarness h;
        AppPreferences preferences = manualPreferences();
        preferences.notificationsEnabled = c.reminders;
        auto s = makeStore(h, preferences);
        TodayView v(*s);
        EXPECT_EQ(ViewTesting::find<Orvessa::SymbolView>(v, "reminderSymbol")->symbolName(), c.symbol);
        EXPECT_EQ(text(v, "reminderLine"),
                  c.reminders ? s->notificationText() : "Reminders are off. Enable them in Settings.");
        // Automatic location is off: no location line; the Hijri note is always there.
        EXPECT_FALSE(shown(ViewTesting::find<QWidget>(v, "locationLine"), v));
        EXPECT_EQ(text(v, "hijriNote"),
                  "Hijri dates change at Maghrib. Calculated dates may differ from local moon-sighting announcements.");
    }
}

TEST_F(TodayViewTest, TheCalculationNoteNamesTheProfileAndWarnsForIndonesianAndPolarDays)
{
    open(manualPreferences()); // Kemenag, the default
    EXPECT_EQ(text(*view, "calculationProfile"),
              title(CalculationProfile::kemenag, AppLanguage()) + " · Asia/Jakarta");
    // With Kemenag the ihtiyat note shows and the polar note stays hidden.
    EXPECT_TRUE(shown(ViewTesting::find<QWidget>(*view, "calculationIhtiyat"), *view));
    EXPECT_FALSE(shown(ViewTesting::find<QWidget>(*view, "calculationPolar"), *view));

    StoreHarness h;
    h.clock.current = Heliq::Date::since1970(1750507200); // 2025-06-21 12:00 UTC
    Place longyearbyen;
    longyearbyen.id = UUID::random();
    longyearbyen.name = "Longyearbyen";
    longyearbyen.latitude = 78.22;
    longyearbyen.longitude = 15.65;
    longyearbyen.timeZoneID = "Arctic/Longyearbyen";
    AppPreferences polar = manualPreferences(longyearbyen);
    // At 78.22 degrees north near the June solstice this profile needs the fallback, which the
    // next assertions require before the view is checked.
    polar.profile = CalculationProfile::muslimWorldLeague;
    auto s = makeStore(h, polar);
    ASSERT_TRUE(s->schedule());
    // Asserting the fallback first means a failure below points at the view, not at the schedule.
    ASSERT_TRUE(s->schedule()->usedPolarFallback);
    TodayView v(*s);
    EXPECT_FALSE(shown(ViewTesting::find<QWidget>(v, "calculationIhtiyat"), v));
    EXPECT_TRUE(shown(ViewTesting::find<QWidget>(v, "calculationPolar"), v));
    EXPECT_EQ(text(v, "calculationPolarText"),
              "Polar estimate: a nearby latitude was used. Maghrib and Hijri rollover are estimates too.");
    // The polar warning is drawn in the orange tone of the view's style.
    EXPECT_EQ(ViewTesting::find<QLabel>(v, "calculationPolarText")->palette().color(QPalette::WindowText),
              Orvessa::ViewStyle::colour(Orvessa::ViewStyle::Tone::orange, v));
}

TEST_F(TodayViewTest, AirborneTheScreenHoldsOnlyTheFlightCard)
{
    // A flight offset of -2 hours puts the store's clock during the flight.
    storeFlight(harness, jakartaToJeddah(harness, -2));
    open(manualPreferences());
    ASSERT_EQ(view->form(), TodayView::Form::flight);
    EXPECT_NE(view->findChild<Orvessa::FlightStatusView*>(), nullptr);
    // The day widgets are not built at all in the flight form; they are not merely hidden.
    EXPECT_EQ(ViewTesting::find<QWidget>(*view, "placeName"), nullptr);
    EXPECT_EQ(ViewTesting::find<QWidget>(*view, "prayerList"), nullptr);
}

TEST_F(TodayViewTest, BeforeDepartureAndAfterArrivalTheCardStandsAboveThePlace)
{
    // 5 hours ahead is before departure; 12 hours back is after arrival.
    for (const double hoursFromNow : {5.0, -12.0}) {
        StoreHarness h;
        storeFlight(h, jakartaToJeddah(h, hoursFromNow));
        auto s = makeStore(h, manualPreferences());
        TodayView v(*s);
        ASSERT_EQ(v.form(), TodayView::Form::day) << hoursFromNow;
        auto* card = v.findChild<Orvessa::FlightStatusView*>();
        ASSERT_NE(card, nullptr);
        const QWidget* column = ViewTesting::find<QWidget>(v, "dayColumn");
        // Index 0 in the column's layout puts the card above everything else in the day column.
        EXPECT_EQ(column->layout()->indexOf(card), 0);
        // After landing the place in use is the arrival airport.
        EXPECT_EQ(text(v, "placeName"), hoursFromNow > 0 ? "Jakarta" : s->effectivePlace()->name);
    }
}

TEST_F(TodayViewTest, UseJakartaChoosesThePresetAndTurnsAutomaticLocationOff)
{
    AppPreferences preferences;
    preferences.automaticLocation = true;
    open(preferences);
    view->findChild<QPushButton*>("useJakarta")->click();
    // Settling lets the store finish applying the new place before the view's form is read.
    harness.settle();
    EXPECT_FALSE(store->preferences().automaticLocation);
    EXPECT_EQ(store->preferences().manualPlace->name, "Jakarta");
    EXPECT_EQ(view->form(), TodayView::Form::day);
    // The old prompt is removed through a deferred delete, so it only disappears after this flush.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->findChild<Orvessa::LocationPrompt*>(), nullptr);
}

TEST_F(TodayViewTest, UseMyLocationTurnsAutomaticLocationOnAndAsks)
{
    open(manualPreferences());
    // The prompt is built on its own because with a manual place the view itself shows the day
    // form.
    Orvessa::LocationPrompt prompt(*store);
    // With permission already granted, a click should lead straight to a location request.
    harness.location.status = static_cast<int>(platform::LocationAuthorizationStatus::authorizedWhenInUse);
    const int before = harness.location.locationRequests;
    prompt.findChild<QPushButton*>("useMyLocation")->click();
    EXPECT_TRUE(store->preferences().automaticLocation);
    // Comparing with the earlier count only requires that at least one new request was made.
    EXPECT_GT(harness.location.locationRequests, before);
}

} // namespace
