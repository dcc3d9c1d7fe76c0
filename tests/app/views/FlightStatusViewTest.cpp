/*
 * Exercises the flight card against a store whose clock the test sets. It checks which rows the
 * card shows and what they read before departure, in flight and at arrival. The fixture builds one
 * store and one flight estimate per test. cardAt moves the harness clock, refreshes the store and
 * only then builds the card. Expected texts are rebuilt from the estimate, PrayerFormat and
 * Heliq::Qibla, so the checks tie the card to those calculations rather than to fixed times.
 */
#include "tests/app/views/ShellTesting.hpp"

#include "app/views/today/FlightStatusView.hpp"
#include "app/views/style/SymbolView.hpp"

#include "Heliq/Qibla.hpp"
#include "PrayerCore/Engine/PrayerFormat.hpp"
#include "PrayerCore/Flight/FlightClock.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"

#include <gtest/gtest.h>

using namespace ShellTesting;
using Orvessa::FlightStatusView;

namespace {

class FlightStatusViewTest : public ::testing::Test {
protected:
    // Owns the clock that cardAt and tick move; the store reads time only through it.
    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    // Computed once per test for the Jakarta–Jeddah route; every instant below is taken relative
    // to its plan's departure and arrival.
    FlightEstimate estimate;

    void SetUp() override
    {
        store = makeStore(harness, manualPreferences());
        estimate = FlightPrayerEngine::estimate(jakartaToJeddah(harness, 1));
    }
    // The card with the store's clock at `at`.
    std::unique_ptr<FlightStatusView> cardAt(Heliq::Date at)
    {
        // The clock is set before refresh and the card is built after it, so the card starts from
        // the store's state for `at` rather than the previous instant.
        harness.clock.current = at;
        store->refresh();
        return std::make_unique<FlightStatusView>(*store, estimate);
    }
};

TEST_F(FlightStatusViewTest, BeforeDepartureTheDepartureWithItsDateInTheAirportsZone)
{
    // One unit before departure the flight is still scheduled; in a later test, arrival - 60 is
    // the last minute, so these offsets are seconds.
    auto card = cardAt(estimate.plan.departure - 1);
    EXPECT_EQ(text(*card, "flightRoute"), "CGK → JED");
    EXPECT_EQ(text(*card, "flightPhase"), "Flight scheduled");
    EXPECT_EQ(text(*card, "flightDeparture"),
              format(FlightClock::departure, estimate.plan.departure, estimate.plan, store->preferences(), true));
    // The departure is written in the departure airport's zone, so the Jakarta offset must appear
    // in the text.
    EXPECT_NE(text(*card, "flightDeparture").find("GMT+7"), std::string::npos);
    for (const char* hidden : {"flightNextPrayer", "flightCountdown", "flightNoPrayer", "flightQiblaRow"}) {
        EXPECT_FALSE(shown(ViewTesting::find<QWidget>(*card, hidden), *card)) << hidden;
    }
}

TEST_F(FlightStatusViewTest, AtTheDepartureInstantItIsInFlightWithPrayerAndQibla)
{
    // The departure instant itself already counts as in flight.
    const Heliq::Date t = estimate.plan.departure;
    auto card = cardAt(t);
    EXPECT_EQ(text(*card, "flightPhase"), "In flight · estimated");
    const auto next = estimate.nextPrayer(t);
    ASSERT_TRUE(next);
    EXPECT_EQ(text(*card, "flightNextPrayer"),
              title(next->prayer, AppLanguage()) + " · " + format(FlightClock::utc, next->date, estimate.plan, store->preferences(), false));
    EXPECT_EQ(text(*card, "flightCountdown"), PrayerFormat::countdown(next->date, t, AppLanguage()));
    // The bearing comes from the estimated aircraft position at t, not from either airport.
    const Place position = FlightPrayerEngine::position(t, estimate.plan);
    const double bearing = Heliq::Qibla(Heliq::Coordinates {position.latitude, position.longitude}).direction;
    // The label rounds to one decimal, while the needle must carry the unrounded bearing.
    EXPECT_EQ(text(*card, "flightQiblaText"), "Qibla " + QString::asprintf("%.1f", bearing).toStdString() + "°");
    EXPECT_DOUBLE_EQ(ViewTesting::find<Orvessa::SymbolView>(*card, "flightQiblaNeedle")->rotation(), bearing);
    EXPECT_EQ(text(*card, "flightQiblaNote"), "Clockwise from true north · north is up");
    EXPECT_FALSE(shown(ViewTesting::find<QWidget>(*card, "flightDeparture"), *card));
}

TEST_F(FlightStatusViewTest, APrayerStartingExactlyNowIsNotTheNextOneAndSunriseNeverIs)
{
    // Only prayer starts inside the half-open span [departure, arrival) are probed, each at its
    // own instant; sunrise is skipped.
    for (const FlightPrayerEvent& event : estimate.events) {
        if (event.prayer == Prayer::sunrise || event.date < estimate.plan.departure || event.date >= estimate.plan.arrival) {
            continue;
        }
        auto card = cardAt(event.date);
        const auto next = estimate.nextPrayer(event.date);
        if (next) {
            // A prayer starting at the card's instant is not reported; the next one must lie
            // strictly later.
            EXPECT_GT(next->date, event.date);
            EXPECT_NE(next->prayer, Prayer::sunrise);
            // rfind with position 0 is a starts-with check, so only the prayer name leading the
            // row is compared.
            EXPECT_EQ(text(*card, "flightNextPrayer").rfind(title(next->prayer, AppLanguage()), 0), 0u);
        } else {
            EXPECT_EQ(text(*card, "flightNoPrayer"), "No prayer starts before landing.");
        }
    }
}

TEST_F(FlightStatusViewTest, NoPrayerLeftBeforeLandingKeepsTheQibla)
{
    // The ASSERT guards the premise: if a prayer started in the last minute, the rest of the test
    // would be meaningless.
    const Heliq::Date t = estimate.plan.arrival - 60;
    ASSERT_FALSE(estimate.nextPrayer(t)) << "the last minute of the flight has no prayer start";
    auto card = cardAt(t);
    EXPECT_EQ(text(*card, "flightNoPrayer"), "No prayer starts before landing.");
    // Losing the next prayer must not hide the Qibla row.
    EXPECT_TRUE(shown(ViewTesting::find<QWidget>(*card, "flightQiblaRow"), *card));
    EXPECT_FALSE(shown(ViewTesting::find<QWidget>(*card, "flightNextPrayer"), *card));
}

TEST_F(FlightStatusViewTest, AtTheArrivalInstantOnlyRouteAndPhase)
{
    // The arrival instant already counts as arrived, which makes the flight span half-open.
    auto card = cardAt(estimate.plan.arrival);
    EXPECT_EQ(text(*card, "flightPhase"), "Arrived · airport times");
    for (const char* hidden :
         {"flightDeparture", "flightNextPrayer", "flightCountdown", "flightNoPrayer", "flightQiblaRow", "flightQiblaNote"}) {
        EXPECT_FALSE(shown(ViewTesting::find<QWidget>(*card, hidden), *card)) << hidden;
    }
}

TEST_F(FlightStatusViewTest, TheQiblaRowStaysLeftToRightInARightToLeftLayout)
{
    auto card = cardAt(estimate.plan.departure + 3600);
    // The direction is set after construction, so the row must keep its own left-to-right setting
    // rather than inherit the card's.
    card->setLayoutDirection(Qt::RightToLeft);
    const QWidget* row = ViewTesting::find<QWidget>(*card, "flightQiblaRow");
    EXPECT_EQ(row->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(ViewTesting::find<QWidget>(*card, "flightPhase")->layoutDirection(), Qt::RightToLeft);
    // Sizing, showing and processing events make the layout place the children; before that, x()
    // is not a laid-out position.
    card->resize(400, 300);
    card->show();
    QCoreApplication::processEvents();
    // Left to right within the row means the needle sits before the text even in a right-to-left
    // card.
    EXPECT_LT(ViewTesting::find<QWidget>(*card, "flightQiblaNeedle")->x(), ViewTesting::find<QWidget>(*card, "flightQiblaText")->x());
}

TEST_F(FlightStatusViewTest, ThePhaseAdvancesWithTheStoresTickNotTheWallClock)
{
    auto card = cardAt(estimate.plan.departure - 10);
    EXPECT_EQ(text(*card, "flightPhase"), "Flight scheduled");
    // The card is not rebuilt: it follows the store's tick, which must carry the harness clock
    // past the ten seconds left before departure.
    tick(harness);
    EXPECT_EQ(text(*card, "flightPhase"), "In flight · estimated");
}

TEST_F(FlightStatusViewTest, TranslatedInIndonesianWithTheRouteInLatinCapitals)
{
    AppPreferences preferences = store->preferences();
    preferences.language = AppLanguage::indonesian();
    // Set before cardAt, so both the refresh and the new card use Indonesian.
    store->setPreferences(preferences);
    auto card = cardAt(estimate.plan.departure + 60);
    // Airport codes and the arrow stay unchanged whatever the language.
    EXPECT_EQ(text(*card, "flightRoute"), "CGK → JED");
    EXPECT_EQ(text(*card, "flightPhase"), "Dalam penerbangan · perkiraan");
    EXPECT_EQ(text(*card, "flightQiblaText").rfind("Kiblat ", 0), 0u);
}

} // namespace
