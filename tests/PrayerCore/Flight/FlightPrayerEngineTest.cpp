// The in-flight estimator: plan validation, the crossing detection on the one-minute grid, the
// Umm al-Qura Isha interval, rounding and the flight window, ordering, the route, positions, and
// the conversion of airport wall-clock times.

#include "PrayerCore/Flight/FlightError.hpp"
#include "PrayerCore/Flight/FlightGeometry.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"
#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Records/PrayerError.hpp"

#include "Heliq/Qibla.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace PrayerCore;
namespace Engine = PrayerCore::FlightPrayerEngine;
using FlightGeometry::solarPosition;

namespace {

// Durations and offsets are in seconds, because Heliq::Date arithmetic such as `departure +
// duration` adds seconds.
constexpr double minute = 60.0;
constexpr double hour = 3600.0;

// Builds a UTC instant from civil fields. The days since 1970 come from std::chrono's proleptic
// calendar and are scaled by 86400, then the time of day is added. For example utc(1970, 1, 2, 1)
// gives 86400 + 3600 = 90000. Years before 1970 give negative day counts, so utc(1900, 1, 1) lies
// before the epoch.
Heliq::Date utc(int year, unsigned month, unsigned day, int h = 0, int m = 0, double s = 0)
{
    using namespace std::chrono;
    const sys_days days {std::chrono::year {year} / std::chrono::month {month} / std::chrono::day {day}};
    return Heliq::Date::since1970(static_cast<double>(days.time_since_epoch().count()) * 86400.0 + h * hour + m * minute + s);
}

// The name and city are derived from the code and the country is fixed. A fixture therefore only
// has to choose a code, a position and a zone.
FlightAirport airport(std::string code, double latitude, double longitude, std::string zone)
{
    return {code, code + " Airport", code + " City", "Testland", latitude, longitude, std::move(zone)};
}

FlightAirport cgk() { return airport("CGK", -6.12557, 106.6559, "Asia/Jakarta"); }
FlightAirport jed() { return airport("JED", 21.679564, 39.156536, "Asia/Riyadh"); }

// Every plan shares one fixed id. Arrival is departure plus `duration` seconds, and the profile
// defaults to muslimWorldLeague. All other plan options keep FlightPlan's defaults unless a test
// overrides them.
FlightPlan planOf(FlightAirport from, FlightAirport to, Heliq::Date departure, double duration,
                  CalculationProfile profile = CalculationProfile::muslimWorldLeague)
{
    FlightPlan plan;
    plan.id = *UUID::fromString("7D2A4E0C-1B3F-4A5D-9E8C-6F7A8B9C0D1E");
    plan.departureAirport = std::move(from);
    plan.arrivalAirport = std::move(to);
    plan.departure = departure;
    plan.arrival = departure + duration;
    plan.profile = profile;
    return plan;
}

// Returns the case of a FlightError thrown by `call`, or nullopt when `call` returns normally. Any
// other exception is not caught here, so gtest reports it as a failure of the test.
template <typename Call>
std::optional<FlightError::Case> flightError(Call call)
{
    try {
        call();
    } catch (const FlightError& error) {
        return error.value();
    }
    return std::nullopt;
}

// True only for a PrayerError equal to invalidInput. A normal return gives false, and a
// FlightError passes through uncaught.
template <typename Call>
bool throwsInvalidInput(Call call)
{
    try {
        call();
    } catch (const PrayerError& error) {
        return error == PrayerError::invalidInput;
    }
    return false;
}

// Keeps the estimate's own order, so `found[0]` is the earliest event of that prayer.
std::vector<FlightPrayerEvent> eventsOf(const FlightEstimate& estimate, Prayer prayer)
{
    std::vector<FlightPrayerEvent> result;
    for (const FlightPrayerEvent& event : estimate.events) {
        if (event.prayer == prayer) {
            result.push_back(event);
        }
    }
    return result;
}

// For an aircraft standing still: the offset after departure of the first sample on the estimator's
// one-minute grid at which the sun has gone down through (or, when `rising`, up through) `threshold`.
double crossingSample(Heliq::Date departure, double latitude, double longitude, double threshold, bool rising,
                      double lead = 180.0)
{
    // Seeds the scan with the sample at `lead` seconds before departure. All later samples sit on
    // whole-minute offsets from the departure. With the default lead of 180 s, the first pair
    // compared is offsets -180 s and -120 s.
    double previous = solarPosition((departure - lead).secondsSince1970(), latitude, longitude, 1).altitude;
    // Scans up to two days ahead, which covers the 24-hour maximum flight plus the lead.
    for (double k = -lead; k < 2 * 86400.0; k += minute) {
        const double current = solarPosition((departure + k + minute).secondsSince1970(), latitude, longitude, 1).altitude;
        // A sample exactly on the threshold counts as crossed in both directions, because of the
        // `<=` for setting and the `>=` for rising.
        if (rising ? (previous < threshold && current >= threshold) : (previous > threshold && current <= threshold)) {
            return k + minute;
        }
        previous = current;
    }
    // Returning 0 after ADD_FAILURE lets the calling test run on, while its failure is already
    // recorded.
    ADD_FAILURE() << "no crossing";
    return 0;
}

} // namespace

TEST(FlightPrayerEngine, SupportedDatesAreTheTwoCenturiesAroundTwoThousand)
{
    // These are utc(1900, 1, 1) and utc(2100, 12, 31, 23, 59, 59). The same instants appear as
    // `first` and `last` in PlanValidation.
    EXPECT_EQ(Engine::supportedDates().lowerBound.secondsSince1970(), -2208988800.0);
    EXPECT_EQ(Engine::supportedDates().upperBound.secondsSince1970(), 4133980799.0);
    // Comparing addresses checks that the engine hands out one shared object rather than building
    // a new range per call.
    EXPECT_EQ(&Engine::supportedDates(), &Engine::supportedDates());
}

TEST(FlightPrayerEngine, PlanValidation)
{
    const Heliq::Date start = utc(2025, 6, 15, 8);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        FlightPlan plan;
        std::optional<FlightError::Case> error;
    };
    // The baseline is a valid nine-hour CGK→JED Kemenag plan. Each case changes one thing, so each
    // expected error is caused by that change alone.
    auto with = [&](auto change) {
        FlightPlan plan = planOf(cgk(), jed(), start, 9 * hour, CalculationProfile::kemenag);
        change(plan);
        return plan;
    };
    // The bounds are inclusive. The cases below use these exact instants and the ones a second
    // outside them.
    const Heliq::Date first = utc(1900, 1, 1);
    const Heliq::Date last = utc(2100, 12, 31, 23, 59, 59);
    const std::vector<Case> cases {
        {"nine hours", with([](FlightPlan&) {}), std::nullopt},
        {"exactly 900 s", with([&](FlightPlan& p) { p.arrival = p.departure + 900; }), std::nullopt},
        {"exactly 86400 s", with([&](FlightPlan& p) { p.arrival = p.departure + 86400; }), std::nullopt},
        {"899 s", with([&](FlightPlan& p) { p.arrival = p.departure + 899; }), FlightError::invalidPlan},
        {"86401 s", with([&](FlightPlan& p) { p.arrival = p.departure + 86401; }), FlightError::invalidPlan},
        {"arrival before departure", with([&](FlightPlan& p) { p.arrival = p.departure - 3600; }),
         FlightError::invalidPlan},
        {"departure 1900-01-01 00:00:00", with([&](FlightPlan& p) { p.departure = first; p.arrival = first + 3600; }),
         std::nullopt},
        {"one second earlier", with([&](FlightPlan& p) { p.departure = first - 1; p.arrival = first + 3600; }),
         FlightError::invalidPlan},
        {"arrival 2100-12-31 23:59:59", with([&](FlightPlan& p) { p.arrival = last; p.departure = last - 3600; }),
         std::nullopt},
        {"one second later", with([&](FlightPlan& p) { p.arrival = last + 1; p.departure = last - 3600; }),
         FlightError::invalidPlan},
        {"departure NaN", with([&](FlightPlan& p) { p.departure = Heliq::Date::sinceReferenceDate(nan); }),
         FlightError::invalidPlan},
        {"arrival infinite", with([&](FlightPlan& p) { p.arrival = Heliq::Date::sinceReferenceDate(inf); }),
         FlightError::invalidPlan},
        {"departure airport with lower-case code", with([](FlightPlan& p) { p.departureAirport.code = "cgk"; }),
         FlightError::invalidPlan},
        {"arrival airport in an unknown zone", with([](FlightPlan& p) { p.arrivalAirport.timeZoneID = "Mars/Olympus"; }),
         FlightError::invalidPlan},
        {"antipodal airports",
         with([](FlightPlan& p) {
             // (-10, -160) is the exact antipode of (10, 20): the latitude is negated and the
             // longitude shifted by 180 degrees. Every great circle through both points is equally
             // short.
             p.departureAirport = airport("AAA", 10, 20, "UTC");
             p.arrivalAirport = airport("BBB", -10, -160, "UTC");
         }),
         FlightError::ambiguousRoute},
        // Validation order: duration before angles, angles before the route.
        {"antipodal and too short",
         with([](FlightPlan& p) {
             // These airports are antipodal too, but the 899-second duration makes invalidPlan win
             // over ambiguousRoute.
             p.departureAirport = airport("AAA", 0, 0, "UTC");
             p.arrivalAirport = airport("BBB", 0, 180, "UTC");
             p.arrival = p.departure + 899;
         }),
         FlightError::invalidPlan},
    };
    // A nullopt expectation means estimate must return without throwing any FlightError.
    for (const Case& c : cases) {
        EXPECT_EQ(flightError([&] { Engine::estimate(c.plan); }), c.error) << c.what;
    }
}

// Angle errors come out as PrayerError::invalidInput, not as a FlightError. This holds even for
// profiles whose own method may not read these angles.
TEST(FlightPrayerEngine, AnglesOutsideWhatPreferencesAcceptAreInvalidInputForEveryProfile)
{
    for (CalculationProfile profile : {CalculationProfile::kemenag, CalculationProfile::ummAlQura, CalculationProfile::custom}) {
        // 0.5 and 31 lie just outside the accepted range [1, 30]. NaN fails every comparison and
        // must still be refused.
        for (double angle : {0.5, 31.0, std::numeric_limits<double>::quiet_NaN()}) {
            FlightPlan plan = planOf(cgk(), jed(), utc(2025, 6, 15, 8), 9 * hour, profile);
            plan.fajrAngle = angle;
            EXPECT_TRUE(throwsInvalidInput([&] { Engine::estimate(plan); })) << rawValue(profile) << " " << angle;
            // Restoring a legal Fajr angle means only the Isha angle is out of range in the second
            // check.
            plan.fajrAngle = 20;
            plan.ishaAngle = angle;
            EXPECT_TRUE(throwsInvalidInput([&] { Engine::estimate(plan); })) << rawValue(profile) << " " << angle;
        }
    }
    // The bounds themselves are accepted, and the angles are checked before the route.
    FlightPlan plan = planOf(cgk(), jed(), utc(2025, 6, 15, 8), 9 * hour, CalculationProfile::custom);
    plan.fajrAngle = 1;
    plan.ishaAngle = 30;
    EXPECT_NO_THROW(Engine::estimate(plan));
    // This is CGK's antipode. The route alone would throw ambiguousRoute, so getting invalidInput
    // here shows the angles are checked first.
    plan.arrivalAirport = airport("ANT", 6.12557, 106.6559 - 180, "UTC");
    plan.fajrAngle = 0.5;
    EXPECT_TRUE(throwsInvalidInput([&] { Engine::estimate(plan); }));
}

TEST(FlightPrayerEngine, CoincidentAirportsStayAtTheDepartureAirport)
{
    // Only the code differs. The two airports share coordinates, so the distance is zero and every
    // position stays put.
    FlightAirport other = cgk();
    other.code = "HLP";
    // 17:00 UTC is local midnight in Jakarta, so this 24-hour plan covers one local day. That day
    // holds exactly one event per prayer, six in all including sunrise.
    const FlightEstimate estimate = Engine::estimate(planOf(cgk(), other, utc(2025, 6, 14, 17), 86400));
    EXPECT_EQ(estimate.distanceKM, 0.0);
    EXPECT_EQ(estimate.events.size(), 6u);
    for (const FlightPrayerEvent& event : estimate.events) {
        EXPECT_EQ(event.latitude, cgk().latitude);
        EXPECT_EQ(event.longitude, cgk().longitude);
    }
    for (const FlightRoutePoint& point : estimate.route) {
        EXPECT_EQ(point.latitude, cgk().latitude);
        EXPECT_EQ(point.longitude, cgk().longitude);
    }
}

// The flight's own solar model and the ground schedule's astronomy are independent; standing still for
// a day, the two agree to within the rounding and the one-minute sampling.
TEST(FlightPrayerEngine, StandingStillForADayReproducesTheGroundSchedule)
{
    struct Case {
        FlightAirport place;
        CalculationProfile profile;
        Heliq::Date localMidnight;
    };
    const std::vector<Case> cases {
        {cgk(), CalculationProfile::kemenag, utc(2025, 6, 14, 17)},
        {jed(), CalculationProfile::ummAlQura, utc(2025, 6, 14, 21)},
        {airport("LHR", 51.47, -0.4543, "Europe/London"), CalculationProfile::muslimWorldLeague, utc(2025, 3, 9)},
    };
    for (const Case& c : cases) {
        const FlightEstimate estimate = Engine::estimate(planOf(c.place, c.place, c.localMidnight, 86400, c.profile));
        AppPreferences preferences;
        preferences.profile = c.profile;
        // The ground schedule is asked for local noon so that it resolves the same local day as
        // the flight window starting at local midnight.
        const DailySchedule ground = PrayerEngine::schedule(c.localMidnight + hour * 12, c.place.place(), preferences);
        ASSERT_EQ(estimate.events.size(), 6u) << c.place.code;
        for (const PrayerEvent& expected : ground.events) {
            const auto found = eventsOf(estimate, expected.prayer);
            ASSERT_EQ(found.size(), 1u) << c.place.code << " " << rawValue(expected.prayer);
            EXPECT_LE(std::fabs(found[0].date - expected.date), 2 * minute)
                << c.place.code << " " << rawValue(expected.prayer);
        }
    }
}

TEST(FlightPrayerEngine, UmmAlQuraIshaFollowsMaghribAcrossTheDeparture)
{
    const FlightAirport here = jed();
    // Find the Maghrib of a June evening on the grid of a departure at a whole minute.
    const Heliq::Date probe = utc(2025, 6, 15, 13);
    // 13:00 UTC is 16:00 in Jeddah. Six hours from then covers the evening's Maghrib and Isha.
    const FlightEstimate day = Engine::estimate(planOf(here, here, probe, 6 * hour, CalculationProfile::ummAlQura));
    const auto maghribs = eventsOf(day, Prayer::maghrib);
    ASSERT_EQ(maghribs.size(), 1u);
    // With the departure on a whole minute the crossing is dated at half past a minute and rounded up.
    const Heliq::Date maghrib = maghribs[0].date - 30;
    const auto ishas = eventsOf(day, Prayer::isha);
    ASSERT_EQ(ishas.size(), 1u) << "never an Isha from the zero angle while the interval holds";
    // Under Umm al-Qura, Isha is Maghrib's rounded start plus a fixed 90 minutes. It is not the
    // moment the sun reaches an Isha angle.
    EXPECT_EQ(ishas[0].date, maghribs[0].date + 90 * minute);

    // Maghrib 79.5 minutes before departure: dropped, but its Isha 10.5 minutes after departure is kept.
    const Heliq::Date departure80 = maghrib + 79.5 * minute;
    const FlightEstimate after80 = Engine::estimate(planOf(here, here, departure80, 2 * hour, CalculationProfile::ummAlQura));
    EXPECT_TRUE(eventsOf(after80, Prayer::maghrib).empty());
    ASSERT_EQ(eventsOf(after80, Prayer::isha).size(), 1u);
    EXPECT_EQ(eventsOf(after80, Prayer::isha)[0].date, departure80 + 11 * minute);

    // Maghrib 99.5 minutes before departure: its Isha falls 9.5 minutes before departure and is dropped.
    const Heliq::Date departure100 = maghrib + 99.5 * minute;
    const FlightEstimate after100 =
        Engine::estimate(planOf(here, here, departure100, 2 * hour, CalculationProfile::ummAlQura));
    EXPECT_TRUE(after100.events.empty());
}

TEST(FlightPrayerEngine, RamadanIntervalIsTakenForTheDayOfEachMaghrib)
{
    const FlightAirport here = jed();
    // 22:00 in Jeddah on 28 February 2025 (Shaban); the next evening's Maghrib falls on 1 Ramadan 1446.
    const Heliq::Date departure = utc(2025, 2, 28, 19);
    AppPreferences preferences;
    preferences.profile = CalculationProfile::ummAlQura;
    // The departure itself is outside Ramadan. An interval chosen by the departure date would
    // therefore give 90 minutes, not 120.
    ASSERT_FALSE(PrayerEngine::isRamadan(departure, here.place(), preferences));

    FlightPlan plan = planOf(here, here, departure, 86400, CalculationProfile::ummAlQura);
    const FlightEstimate estimate = Engine::estimate(plan);
    const auto maghribs = eventsOf(estimate, Prayer::maghrib);
    const auto ishas = eventsOf(estimate, Prayer::isha);
    ASSERT_EQ(maghribs.size(), 1u);
    ASSERT_EQ(ishas.size(), 1u);
    ASSERT_TRUE(PrayerEngine::isRamadan(maghribs[0].date, here.place(), preferences));
    // The interval is 120 minutes because the Maghrib it follows falls in Ramadan.
    EXPECT_EQ(ishas[0].date, maghribs[0].date + 120 * minute);

    // With the extension off, the interval goes back to 90 minutes even on a Ramadan evening.
    plan.ramadanIshaExtension = false;
    const FlightEstimate plain = Engine::estimate(plan);
    EXPECT_EQ(eventsOf(plain, Prayer::isha).at(0).date, eventsOf(plain, Prayer::maghrib).at(0).date + 90 * minute);
}

TEST(FlightPrayerEngine, StartsAreDatedMidStepThenAdjustedAndRounded)
{
    const FlightAirport here = jed();
    const Heliq::Date whole = utc(2025, 6, 15, 13);
    auto maghribOf = [&](Heliq::Date departure, CalculationProfile profile) {
        const FlightEstimate estimate = Engine::estimate(planOf(here, here, departure, 6 * hour, profile));
        return eventsOf(estimate, Prayer::maghrib).at(0).date;
    };
    auto crossing = [&](Heliq::Date departure) {
        // Gives the grid sample at which the sun first reaches the Maghrib horizon of -0.833
        // degrees, as seen from a standing aircraft.
        return departure + crossingSample(departure, here.latitude, here.longitude, -0.833, false);
    };

    // Nearest: the crossing dated 30 s after a whole minute rounds up; 29 s after one rounds down.
    EXPECT_EQ(maghribOf(whole, CalculationProfile::muslimWorldLeague), crossing(whole));
    // For a departure at :59, the samples sit at :59. The midpoint before the crossing sample is
    // sample - 30 s, which falls at :29. Nearest rounding brings it down to the whole minute,
    // sample - 59 s.
    EXPECT_EQ(maghribOf(whole - 1, CalculationProfile::muslimWorldLeague), crossing(whole - 1) - 59);

    // Up (and the Indonesian +2 minutes): fractions of a second go first, so 0.5 s past a minute stays
    // on that minute, while one whole second past it moves to the next.
    const Heliq::Date halfSecond = whole + 30.5;
    // The samples sit at :30.5, so the midpoint is at :00.5. Dropping the fraction gives :00,
    // which up-rounding keeps; Kemenag then adds 2 minutes, giving crossing - 30.5 s + 120 s.
    EXPECT_EQ(maghribOf(halfSecond, CalculationProfile::kemenag), crossing(halfSecond) - 30.5 + 2 * minute);
    // The samples sit at :31, so the midpoint is at :01. Up-rounding moves it to the next minute,
    // crossing - 31 s + 60 s, and Kemenag's +2 minutes makes that crossing - 31 s + 180 s.
    const Heliq::Date oneSecond = whole + 31;
    EXPECT_EQ(maghribOf(oneSecond, CalculationProfile::kemenag), crossing(oneSecond) - 31 + 3 * minute);
}

TEST(FlightPrayerEngine, WindowIncludesTheDepartureAndExcludesTheArrival)
{
    const FlightAirport here = jed();
    const Heliq::Date probe = utc(2025, 6, 15, 13);
    // This Maghrib is a rounded whole minute. Departures derived from it keep the grid on whole
    // minutes, so the same Maghrib comes out.
    const Heliq::Date maghrib =
        eventsOf(Engine::estimate(planOf(here, here, probe, 6 * hour)), Prayer::maghrib).at(0).date;

    // A departure exactly at Maghrib's start still contains it, so the lower end of the window is
    // inclusive.
    const FlightEstimate fromMaghrib = Engine::estimate(planOf(here, here, maghrib, hour));
    ASSERT_FALSE(fromMaghrib.events.empty());
    EXPECT_EQ(fromMaghrib.events.front().prayer, Prayer::maghrib);
    EXPECT_EQ(fromMaghrib.events.front().date, maghrib);

    // A flight arriving exactly at Maghrib leaves it out, while one minute more brings it in. So
    // the upper end of the window is exclusive.
    EXPECT_TRUE(eventsOf(Engine::estimate(planOf(here, here, maghrib - hour, hour)), Prayer::maghrib).empty());
    EXPECT_EQ(eventsOf(Engine::estimate(planOf(here, here, maghrib - hour, hour + minute)), Prayer::maghrib).size(), 1u);
}

// Where the midsummer sun dips below the horizon for exactly four sampling steps, the Indonesian
// offsets (Maghrib +2, Sunrise -2 minutes) put Maghrib and Sunrise on the same minute.
TEST(FlightPrayerEngine, EqualTimesAreOrderedByThePrayersRawValues)
{
    // The departure is noon UTC on 20 June. The samples counted below, from 10 to 14 hours later,
    // straddle the following midnight at longitude 0.
    const Heliq::Date departure = utc(2025, 6, 20, 12);
    // Grid samples around the coming midnight at longitude 0 with the sun below the horizon.
    auto samplesBelow = [&](double latitude) {
        // Counts the samples at or below the horizon of -0.833 degrees. This uses the same
        // comparison that marks a setting crossing.
        int count = 0;
        for (double k = 10 * hour; k <= 14 * hour; k += minute) {
            count += solarPosition((departure + k).secondsSince1970(), latitude, 0, 1).altitude <= -0.833 ? 1 : 0;
        }
        return count;
    };
    // Fewer samples lie below the horizon the farther north; find where the count steps down past four.
    double deep = 65.0;
    // At 65 degrees the sun still dips below for more than four samples, and at 66.5 degrees it
    // never does. That brackets the latitude being sought.
    double shallow = 66.5;
    ASSERT_GT(samplesBelow(deep), 4);
    ASSERT_EQ(samplesBelow(shallow), 0);
    // Sixty bisection steps narrow the bracket far below any change in the count. `deep` always
    // keeps at least four samples below the horizon.
    for (int i = 0; i < 60; ++i) {
        const double middle = (deep + shallow) / 2;
        (samplesBelow(middle) >= 4 ? deep : shallow) = middle;
    }
    ASSERT_EQ(samplesBelow(deep), 4);

    // Take the four samples below the horizon as minutes s to s+3. Sunset is dated s-0.5 and
    // sunrise s+3.5. Maghrib +2 and Sunrise -2 both land on s+1.5, so they round to the same
    // minute.
    const FlightAirport north = airport("NTH", deep, 0, "Atlantic/Reykjavik");
    const FlightEstimate estimate = Engine::estimate(planOf(north, north, departure, 86400, CalculationProfile::kemenag));
    const auto maghrib = eventsOf(estimate, Prayer::maghrib);
    const auto sunrise = eventsOf(estimate, Prayer::sunrise);
    ASSERT_EQ(maghrib.size(), 1u);
    ASSERT_EQ(sunrise.size(), 1u);
    ASSERT_EQ(maghrib[0].date, sunrise[0].date);
    std::size_t maghribIndex = 0;
    std::size_t sunriseIndex = 0;
    for (std::size_t i = 0; i < estimate.events.size(); ++i) {
        maghribIndex = estimate.events[i].prayer == Prayer::maghrib ? i : maghribIndex;
        sunriseIndex = estimate.events[i].prayer == Prayer::sunrise ? i : sunriseIndex;
    }
    // For equal dates, the engine orders Maghrib before Sunrise.
    EXPECT_EQ(sunriseIndex, maghribIndex + 1);
}

TEST(FlightPrayerEngine, RouteHasSixtyOnePointsFromDepartureToArrival)
{
    // The fractional seconds on departure and duration show that the route's end points keep the
    // plan's exact instants, unrounded.
    FlightPlan plan = planOf(cgk(), jed(), utc(2025, 6, 15, 8) + 0.7, 9 * hour + 0.3);
    const FlightEstimate estimate = Engine::estimate(plan);
    ASSERT_EQ(estimate.route.size(), 61u);
    EXPECT_EQ(estimate.route.front().date, plan.departure);
    EXPECT_EQ(estimate.route.front().latitude, cgk().latitude);
    EXPECT_EQ(estimate.route.front().longitude, cgk().longitude);
    EXPECT_EQ(estimate.route.back().date, plan.arrival);
    EXPECT_NEAR(estimate.route.back().latitude, jed().latitude, 1e-9);
    EXPECT_NEAR(estimate.route.back().longitude, jed().longitude, 1e-9);
    for (std::size_t i = 1; i < estimate.route.size(); ++i) {
        // The 61 points split the duration into 60 equal steps: departure + i × duration / 60.
        EXPECT_NEAR(estimate.route[i].date - estimate.route[i - 1].date, plan.duration() / 60, 1e-6);
    }
    for (const FlightRoutePoint& point : estimate.route) {
        const double altitude =
            solarPosition(point.date.secondsSince1970(), point.latitude, point.longitude, 1).altitude;
        EXPECT_EQ(point.solarAltitude, altitude);
        // Both boundaries count toward the brighter phase. An altitude of exactly -0.833 is day,
        // and exactly -18 is twilight.
        const FlightLightPhase expected = altitude >= -0.833 ? FlightLightPhase::day
            : altitude >= -18                                ? FlightLightPhase::twilight
                                                             : FlightLightPhase::night;
        EXPECT_EQ(point.lightPhase, expected);
    }
    EXPECT_NEAR(estimate.distanceKM, 7971, 5);
}

// Real departures from Jakarta to Jeddah at four times of day: every prayer that begins on board is
// found where the sun actually crosses its threshold, seen from the aircraft's estimated position.
TEST(FlightPrayerEngine, JakartaToJeddahGivesPlausibleEvents)
{
    struct Case {
        int departureHourUTC;
        int departureMinuteUTC;
        std::vector<Prayer> prayers;
    };
    const std::vector<Case> cases {
        {3, 0, {Prayer::dhuhr}},                   // 10:00 in Jakarta, 15:10 in Jeddah
        {6, 30, {Prayer::asr}},                    // 13:30 to 18:40
        {9, 0, {Prayer::maghrib, Prayer::isha}},   // 16:00 to 21:10
        {18, 0, {Prayer::fajr, Prayer::sunrise}},  // 01:00 to 06:10
    };
    // The test recomputes the great circle itself, so that event positions can be checked against
    // it independently of the engine.
    const auto route = FlightGeometry::routeGeometry(cgk().latitude, cgk().longitude, jed().latitude, jed().longitude);
    ASSERT_TRUE(route.has_value());
    for (const Case& c : cases) {
        const FlightPlan plan =
            planOf(cgk(), jed(), utc(2025, 6, 15, c.departureHourUTC, c.departureMinuteUTC), 9 * hour + 10 * minute);
        const FlightEstimate estimate = Engine::estimate(plan);
        std::vector<Prayer> prayers;
        for (const FlightPrayerEvent& event : estimate.events) {
            prayers.push_back(event.prayer);
        }
        EXPECT_EQ(prayers, c.prayers) << c.departureHourUTC;

        for (const FlightPrayerEvent& event : estimate.events) {
            EXPECT_GE(event.date, plan.departure);
            EXPECT_LT(event.date, plan.arrival);
            // The fraction of the flight elapsed at the event picks its point on the great circle,
            // which assumes constant progress along the route.
            const double fraction = (event.date - plan.departure) / plan.duration();
            const auto point = FlightGeometry::greatCirclePoint(*route, fraction);
            EXPECT_EQ(event.latitude, point.latitude);
            EXPECT_EQ(event.longitude, point.longitude);
            EXPECT_EQ(event.qiblaBearing, Heliq::Qibla(Heliq::Coordinates {point.latitude, point.longitude}).direction);
            EXPECT_GT(event.qiblaBearing, 270.0);  // Makkah lies west-north-west of the whole route
            EXPECT_LT(event.qiblaBearing, 360.0);

            // Without the profile's Dhuhr minute, the start lies within a minute of the crossing (half a
            // sampling step and half a minute of rounding), in which the sun and the aircraft move
            // less than 0.4 degrees.
            const Heliq::Date crossing = event.date - (event.prayer == Prayer::dhuhr ? minute : 0);
            // The position is taken at the crossing instant rather than the rounded start, because
            // the sun's threshold is checked there.
            const auto there = FlightGeometry::greatCirclePoint(*route, (crossing - plan.departure) / plan.duration());
            const auto sun = solarPosition(crossing.secondsSince1970(), there.latitude, there.longitude, 1);
            // The thresholds are those of the default muslimWorldLeague plan from planOf: Fajr -18
            // degrees, Isha -17 degrees, and the horizon of -0.833 degrees for Sunrise and
            // Maghrib.
            switch (event.prayer) {
            case Prayer::fajr: EXPECT_NEAR(sun.altitude, -18, 0.4); break;
            case Prayer::sunrise:
            case Prayer::maghrib: EXPECT_NEAR(sun.altitude, -0.833, 0.4); break;
            case Prayer::dhuhr: EXPECT_NEAR(sun.hourAngle, 0, 0.4); break;
            case Prayer::asr: EXPECT_NEAR(sun.altitude, sun.asrAltitude, 0.4); break;
            case Prayer::isha: EXPECT_NEAR(sun.altitude, -17, 0.4); break;
            }
        }
    }
}

TEST(FlightPrayerEngine, LongestFlightWithAnIshaIntervalKeepsEveryEventInItsWindow)
{
    // This is the longest allowed flight, 86400 s, with Umm al-Qura's Isha interval. An Isha
    // derived from an early Maghrib must still land inside the window.
    const FlightPlan plan = planOf(jed(), airport("LAX", 33.9425, -118.408, "America/Los_Angeles"), utc(2025, 3, 10, 15),
                                   86400, CalculationProfile::ummAlQura);
    const FlightEstimate estimate = Engine::estimate(plan);
    ASSERT_FALSE(estimate.events.empty());
    for (std::size_t i = 0; i < estimate.events.size(); ++i) {
        const FlightPrayerEvent& event = estimate.events[i];
        EXPECT_GE(event.date, plan.departure);
        EXPECT_LT(event.date, plan.arrival);
        // Every start is rounded to a whole minute of Unix time.
        EXPECT_EQ(std::fmod(event.date.secondsSince1970(), 60.0), 0.0);
        if (i > 0) {
            const FlightPrayerEvent& before = estimate.events[i - 1];
            // Events are sorted by date, and equal dates are sorted by the prayer's raw value.
            EXPECT_TRUE(before.date < event.date || (before.date == event.date && rawValue(before.prayer) < rawValue(event.prayer)));
        }
    }
}

TEST(FlightPrayerEngine, PositionFollowsTheRouteAndClampsToTheAirports)
{
    const FlightPlan plan = planOf(cgk(), jed(), utc(2025, 6, 15, 8), 9 * hour);
    // Before departure the position clamps to the departure airport. It is labelled with the route
    // name in the UTC zone rather than the airport's own zone.
    const Place before = Engine::position(plan.departure - hour, plan);
    EXPECT_EQ(before.latitude, cgk().latitude);
    EXPECT_EQ(before.longitude, cgk().longitude);
    EXPECT_EQ(before.timeZoneID, "UTC");
    EXPECT_EQ(before.name, "CGK → JED");
    const Place after = Engine::position(plan.arrival + hour, plan);
    EXPECT_NEAR(after.latitude, jed().latitude, 1e-9);
    EXPECT_NEAR(after.longitude, jed().longitude, 1e-9);
    // This is half the nine-hour flight, so the point lies midway along the great circle.
    const Place middle = Engine::position(plan.departure + 4.5 * hour, plan);
    EXPECT_NEAR(middle.latitude, 9.3255, 1e-3);
    EXPECT_NEAR(middle.longitude, 74.2002, 1e-3);
    EXPECT_TRUE(middle.isValid());
    EXPECT_NE(before.id, after.id);
    // Two calls for the same instant give different ids, so each call mints a fresh place
    // identifier.
    EXPECT_NE(Engine::position(plan.departure, plan).id, Engine::position(plan.departure, plan).id);

    // The airports themselves may be anywhere the route can go; only their validity counts.
    FlightPlan bad = plan;
    bad.departureAirport.code = "cgk";
    EXPECT_EQ(flightError([&] { Engine::position(plan.departure, bad); }), FlightError::invalidPlan);
    bad = plan;
    bad.arrival = bad.departure + 899;
    EXPECT_EQ(flightError([&] { Engine::position(plan.departure, bad); }), FlightError::invalidPlan);
    bad = plan;
    // This is one second before the lower supported bound, so the plan is refused even though its
    // duration is valid.
    bad.departure = utc(1899, 12, 31, 23, 59, 59);
    bad.arrival = bad.departure + hour;
    EXPECT_EQ(flightError([&] { Engine::position(bad.departure, bad); }), FlightError::invalidPlan);
    // A NaN query instant is refused with invalidPlan, even though the plan itself is valid.
    EXPECT_EQ(flightError([&] {
                  Engine::position(Heliq::Date::sinceReferenceDate(std::numeric_limits<double>::quiet_NaN()), plan);
              }),
              FlightError::invalidPlan);
    bad = plan;
    // This is CGK's antipode, so position reports the same route error as estimate.
    bad.arrivalAirport = airport("ANT", 6.12557, 106.6559 - 180, "UTC");
    EXPECT_EQ(flightError([&] { Engine::position(plan.departure, bad); }), FlightError::ambiguousRoute);
}

TEST(FlightPrayerEngine, LocalWallTimeToInstant)
{
    using platform::RepeatedTimePolicy;
    struct Case {
        const char* local;
        const char* zone;
        RepeatedTimePolicy policy;
        std::optional<Heliq::Date> expected;
    };
    // The accepted form is exactly "YYYY-MM-DDTHH:MM" with ASCII digits. Seconds, spaces,
    // single-digit fields, trailing characters, hour 24 and minute 60 are all refused.
    const std::vector<Case> cases {
        {"2025-06-15T19:00", "Asia/Jakarta", RepeatedTimePolicy::first, utc(2025, 6, 15, 12)},
        {"2025-06-15T00:00", "Pacific/Kiritimati", RepeatedTimePolicy::first, utc(2025, 6, 14, 10)},
        {"2025-06-15T23:59", "Pacific/Pago_Pago", RepeatedTimePolicy::last, utc(2025, 6, 16, 10, 59)},
        {"1900-01-01T07:07", "Asia/Jakarta", RepeatedTimePolicy::first, utc(1900, 1, 1) + 7 * hour + 7 * minute - 25632},
        // Berlin: 02:00-03:00 is skipped on 30 March 2025 and 02:00-03:00 repeats on 26 October 2025.
        {"2025-03-30T02:30", "Europe/Berlin", RepeatedTimePolicy::first, std::nullopt},
        {"2025-03-30T03:00", "Europe/Berlin", RepeatedTimePolicy::first, utc(2025, 3, 30, 1)},
        {"2025-10-26T02:30", "Europe/Berlin", RepeatedTimePolicy::first, utc(2025, 10, 26, 0, 30)},
        {"2025-10-26T02:30", "Europe/Berlin", RepeatedTimePolicy::last, utc(2025, 10, 26, 1, 30)},
        {"2025-10-26T03:30", "Europe/Berlin", RepeatedTimePolicy::last, utc(2025, 10, 26, 2, 30)},
        {"2025-02-30T10:00", "Asia/Riyadh", RepeatedTimePolicy::first, std::nullopt},
        {"2024-02-29T10:00", "Asia/Riyadh", RepeatedTimePolicy::first, utc(2024, 2, 29, 7)},
        {"2025-2-03T10:00", "Asia/Riyadh", RepeatedTimePolicy::first, std::nullopt},
        {"2025-02-03T24:00", "Asia/Riyadh", RepeatedTimePolicy::first, std::nullopt},
        {"2025-02-03T10:60", "Asia/Riyadh", RepeatedTimePolicy::first, std::nullopt},
        {"2025-02-03 10:00", "Asia/Riyadh", RepeatedTimePolicy::first, std::nullopt},
        {"2025-02-03T10:00\n", "Asia/Riyadh", RepeatedTimePolicy::first, std::nullopt},
        {"2025-02-03T10:00:00", "Asia/Riyadh", RepeatedTimePolicy::first, std::nullopt},
        {"２０２５-02-03T10:00", "Asia/Riyadh", RepeatedTimePolicy::first, std::nullopt},
        {"", "Asia/Riyadh", RepeatedTimePolicy::first, std::nullopt},
        {"2025-02-03T10:00", "Mars/Olympus", RepeatedTimePolicy::first, std::nullopt},
        {"2025-02-03T10:00", "", RepeatedTimePolicy::first, std::nullopt},
    };
    // A case without an expected instant must throw invalidLocalTime. No other error and no
    // silently shifted result is accepted.
    for (const Case& c : cases) {
        if (c.expected) {
            EXPECT_EQ(Engine::date(c.local, c.zone, c.policy), *c.expected) << c.local << " " << c.zone;
        } else {
            EXPECT_EQ(flightError([&] { Engine::date(c.local, c.zone, c.policy); }), FlightError::invalidLocalTime)
                << c.local << " " << c.zone;
        }
    }
}
