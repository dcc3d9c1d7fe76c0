#include "app/views/FlightStatusView.hpp"

#include "tests/app/views/ViewTesting.hpp"

#include "Heliq/Qibla.hpp"
#include "PrayerCore/Flight/AirportCatalog.hpp"
#include "PrayerCore/Flight/FlightClock.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"

#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace AppStoreTesting;
using Orvessa::FlightStatusView;

class FlightStatusViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            const auto folder = harness.folder.path() / variable;
            std::filesystem::create_directories(folder);
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            ::setenv(variable, folder.c_str(), 1);
        }
        ViewTesting::application();
        harness.location.status = static_cast<int>(platform::LocationAuthorizationStatus::denied);
        harness.storePreferences(manualPreferences());
        store = harness.makeStore();

        FlightPlan plan;
        plan.id = UUID::random();
        plan.departureAirport = *AirportCatalog::airport("CGK");
        plan.arrivalAirport = *AirportCatalog::airport("JED");
        plan.departure = Heliq::Date::since1970(1741602900);  // 2025-03-10 10:35 UTC, 17:35 in Jakarta
        plan.arrival = plan.departure + 9.5 * 3600;
        plan.profile = CalculationProfile::muslimWorldLeague;
        flight = FlightPrayerEngine::estimate(plan);
    }

    void at(Heliq::Date instant)
    {
        harness.clock.current = instant;
        store->tick();
    }
    static QString shown(const QWidget& view, const char* name)
    {
        auto* label = ViewTesting::find<QLabel>(view, name);
        return label && label->isVisibleTo(&view) ? label->text() : QString();
    }

    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    FlightEstimate flight;
};

TEST_F(FlightStatusViewTest, ThePhaseTurnsExactlyAtDepartureAndArrival)
{
    FlightStatusView view(*store, flight);
    const FlightPlan& plan = flight.plan;

    at(plan.departure - 1);
    EXPECT_EQ(shown(view, "flightStatus.phase"), "Flight scheduled");
    EXPECT_EQ(shown(view, "flightStatus.departure").toStdString(),
              format(FlightClock::departure, plan.departure, plan, store->preferences(), true));
    EXPECT_TRUE(shown(view, "flightStatus.route").contains("CGK → JED"));

    at(plan.departure);
    EXPECT_EQ(shown(view, "flightStatus.phase"), "In flight · estimated");
    EXPECT_TRUE(shown(view, "flightStatus.departure").isEmpty());
    EXPECT_TRUE(ViewTesting::find<QWidget>(view, "flightStatus.qibla")->isVisibleTo(&view));

    at(plan.arrival);
    EXPECT_EQ(shown(view, "flightStatus.phase"), "Arrived · airport times");
    EXPECT_TRUE(shown(view, "flightStatus.next").isEmpty());
    EXPECT_FALSE(ViewTesting::find<QWidget>(view, "flightStatus.qibla")->isVisibleTo(&view));
}

TEST_F(FlightStatusViewTest, ThePrayerStartingNowIsNotTheNextOne)
{
    FlightStatusView view(*store, flight);
    std::vector<FlightPrayerEvent> prayers;
    for (const auto& event : flight.events) {
        if (event.prayer != Prayer::sunrise) prayers.push_back(event);
    }
    ASSERT_GE(prayers.size(), 2u);
    at(prayers[0].date);
    EXPECT_EQ(shown(view, "flightStatus.next").toStdString(),
              title(prayers[1].prayer, store->preferences().language) + " · " +
                  format(FlightClock::utc, prayers[1].date, flight.plan, store->preferences(), false));
    EXPECT_FALSE(shown(view, "flightStatus.countdown").isEmpty());

    at(prayers.back().date);
    EXPECT_EQ(shown(view, "flightStatus.noPrayer"), "No prayer starts before landing.");
    // The Qibla at the aircraft still shows without a next prayer.
    const Place position = FlightPrayerEngine::position(prayers.back().date, flight.plan);
    char expected[32];
    std::snprintf(expected, sizeof expected, "Qibla %.1f°",
                  Heliq::Qibla(Heliq::Coordinates {position.latitude, position.longitude}).direction);
    EXPECT_EQ(shown(view, "flightStatus.qiblaText").toStdString(), expected);
    EXPECT_EQ(shown(view, "flightStatus.qiblaNote"), "Clockwise from true north · north is up");
    auto* row = ViewTesting::find<QWidget>(view, "flightStatus.qibla");
    EXPECT_EQ(row->layoutDirection(), Qt::LeftToRight);
}

} // namespace
