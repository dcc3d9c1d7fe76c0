/*
 * Tests that ReminderPlanner::reminders turns the engine's daily schedules into one date-sorted
 * list of reminders, whose ids are "prayer.", "advance." or "imsak." followed by the prayer and
 * the local day, planned over four local days after a start instant. The helpers build fixed
 * places and airports, switch notifications on and look reminders up by id or id prefix. The
 * flight tests share a fixture whose preferences and flight they change before calling plan().
 * Together they check that ground reminders stop before take-off and that arrival-airport
 * reminders, prefixed "arrival.<plan id>.", start at landing and use the plan's calculation
 * settings. They also check that in-flight events become "flight.<plan id>." reminders, that only
 * the 60 earliest are kept, and that engine errors arrive unchanged as PrayerError::invalidInput.
 */
#include "PrayerCore/Reminders/ReminderPlanner.hpp"

#include "PrayerCore/Flight/FlightClock.hpp"
#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Records/PrayerError.hpp"
#include "PrayerCore/Engine/PrayerFormat.hpp"
#include "tests/PrayerCore/LocalTime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace PrayerCore;
using Heliq::Date;

using core_test::local;

namespace {

Place jakarta()
{
    return Place{UUID(), "Jakarta", -6.2088, 106.8456, "Asia/Jakarta"};
}

FlightAirport cgk()
{
    return FlightAirport{"CGK", "Soekarno-Hatta International Airport", "Jakarta", "Indonesia",
                         -6.1256, 106.6559, "Asia/Jakarta"};
}

FlightAirport jed()
{
    return FlightAirport{"JED", "King Abdulaziz International Airport", "Jeddah", "Saudi Arabia",
                         21.6796, 39.1565, "Asia/Riyadh"};
}

// The fixture parses this id from lower case, but reminder ids are expected to carry it in this
// upper-case spelling.
const std::string planID = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

// Only notifications are switched on; every other preference keeps its default, including a
// ten-minute advance reminder and no Imsak.
AppPreferences remindersOn()
{
    AppPreferences preferences;
    preferences.notificationsEnabled = true;
    return preferences;
}

std::vector<std::string> ids(const std::vector<PrayerReminder>& reminders)
{
    std::vector<std::string> result;
    for (const auto& reminder : reminders)
        result.push_back(reminder.id);
    return result;
}

// Returns the first reminder with this id, or null when there is none; the pointer stays valid
// only while the vector is alive and unchanged.
const PrayerReminder* find(const std::vector<PrayerReminder>& reminders, const std::string& id)
{
    auto it = std::find_if(reminders.begin(), reminders.end(), [&](const PrayerReminder& r) { return r.id == id; });
    return it == reminders.end() ? nullptr : &*it;
}

// Counting by prefix picks out one kind of reminder (for example "imsak."), one prayer, or one
// prayer on one day.
std::size_t countStartingWith(const std::vector<PrayerReminder>& reminders, const std::string& start)
{
    return std::count_if(reminders.begin(), reminders.end(),
                         [&](const PrayerReminder& r) { return r.id.starts_with(start); });
}

void expectSortedByDate(const std::vector<PrayerReminder>& reminders)
{
    // The comparison is strict, so reminders that share an instant still count as sorted.
    EXPECT_TRUE(std::is_sorted(reminders.begin(), reminders.end(),
                               [](const PrayerReminder& a, const PrayerReminder& b) { return a.date < b.date; }));
}

// ---- at the place in use ----

TEST(ReminderPlannerTest, NothingWhenRemindersAreOff)
{
    AppPreferences preferences;  // reminders are off by default
    const Date after = local(jakarta(), 2025, 3, 1);
    // With notifications off the result is empty, even though Jakarta has prayers left in the
    // window.
    EXPECT_TRUE(ReminderPlanner::reminders(after, jakarta(), preferences, std::nullopt).empty());

    FlightEstimate flight;
    flight.plan.departureAirport = cgk();
    flight.plan.arrivalAirport = jed();
    flight.plan.departure = after + 3600.0;
    flight.plan.arrival = after + 10 * 3600.0;
    flight.events = {FlightPrayerEvent{Prayer::dhuhr, after + 5 * 3600.0, 0, 80, 290}};
    // A flight with an in-flight event does not bring reminders back either.
    EXPECT_TRUE(ReminderPlanner::reminders(after, jakarta(), preferences, flight).empty());
}

TEST(ReminderPlannerTest, FourDaysOfStartsAndAdvanceReminders)
{
    // From local midnight outside Ramadan: five prayers with advance reminders, four days.
    const Place place = jakarta();
    AppPreferences preferences = remindersOn();
    preferences.imsakEnabled = true;  // no effect outside Ramadan
    const auto plan = ReminderPlanner::reminders(local(place, 2025, 2, 1), place, preferences, std::nullopt);

    // 4 days × 5 prayers × 2 (the start and its advance reminder) = 40, and no Imsak, because
    // February 2025 is not Ramadan.
    ASSERT_EQ(plan.size(), 40u);
    expectSortedByDate(plan);
    EXPECT_EQ(countStartingWith(plan, "imsak."), 0u);
    for (const char* day : {"2025-02-01", "2025-02-02", "2025-02-03", "2025-02-04"}) {
        for (Prayer prayer : obligatoryPrayers()) {
            const std::string rest = std::string(rawValue(prayer)) + "." + day;
            const PrayerReminder* start = find(plan, "prayer." + rest);
            const PrayerReminder* advance = find(plan, "advance." + rest);
            ASSERT_TRUE(start && advance) << rest;
            // The default advance is 10 minutes, so each advance reminder lies 600 seconds before
            // its start.
            EXPECT_EQ(start->date - advance->date, 600.0);
        }
    }
    // The starts are the engine's.
    const DailySchedule first = PrayerEngine::schedule(local(place, 2025, 2, 1), place, preferences);
    EXPECT_EQ(find(plan, "prayer.asr.2025-02-01")->date, first[Prayer::asr]);
}

TEST(ReminderPlannerTest, RamadanWithImsakAddsOneReminderADay)
{
    // 1 Ramadan 1446 is 1 March 2025 in the Umm al-Qura calendar.
    const Place place = jakarta();
    AppPreferences preferences = remindersOn();
    preferences.imsakEnabled = true;
    preferences.imsakMinutes = 15;
    const auto plan = ReminderPlanner::reminders(local(place, 2025, 3, 1), place, preferences, std::nullopt);

    // 40 as in February, plus one Imsak on each of the four days from 1 to 4 March, all in
    // Ramadan.
    ASSERT_EQ(plan.size(), 44u);
    expectSortedByDate(plan);
    const PrayerReminder* imsak = find(plan, "imsak.2025-03-01");
    ASSERT_NE(imsak, nullptr);
    // imsakMinutes 15 places Imsak 15 × 60 = 900 seconds before Fajr.
    EXPECT_EQ(imsak->date, find(plan, "prayer.fajr.2025-03-01")->date - 900.0);
    EXPECT_EQ(imsak->title, "Imsak");
    EXPECT_EQ(imsak->body, "Optional reminder. Fasting begins at Fajr.");
}

TEST(ReminderPlannerTest, ImsakFollowsTheUnadjustedHijriMonthAndNotTheNotifiedPrayers)
{
    // Planning from 27 February: the 27th and 28th lie in Sha'ban, 1 and 2 March in Ramadan. The user's
    // display adjustment does not move the fast, and Fajr need not be notified.
    const Place place = jakarta();
    AppPreferences preferences = remindersOn();
    preferences.imsakEnabled = true;
    preferences.notifiedPrayers = {Prayer::dhuhr};
    // Shifting the displayed Hijri date by two days either way must not move Ramadan's first day
    // away from 1 March.
    for (int adjustment : {0, -2, 2}) {
        SCOPED_TRACE(adjustment);
        preferences.hijriAdjustment = adjustment;
        const auto plan = ReminderPlanner::reminders(local(place, 2025, 2, 27), place, preferences, std::nullopt);
        std::vector<std::string> imsak;
        for (const auto& id : ids(plan))
            if (id.starts_with("imsak."))
                imsak.push_back(id);
        EXPECT_EQ(imsak, (std::vector<std::string>{"imsak.2025-03-01", "imsak.2025-03-02"}));
        EXPECT_EQ(countStartingWith(plan, "prayer.fajr."), 0u);
        // Only Dhuhr is notified: 4 days × (start + advance) = 8, plus the two Imsak reminders.
        EXPECT_EQ(plan.size(), 4u * 2 + 2);
    }
}

TEST(ReminderPlannerTest, IdentifiersTitlesAndBodiesOnTheFirstOfMarch)
{
    const Place place = jakarta();
    AppPreferences preferences = remindersOn();
    preferences.imsakEnabled = true;
    preferences.imsakMinutes = 10;  // the Imsak reminder falls on the advance reminder's instant
    const auto plan = ReminderPlanner::reminders(local(place, 2025, 3, 1), place, preferences, std::nullopt);

    // Both the advance reminder and Imsak fall at Fajr − 600 s, so the order among them depends on
    // a sort that keeps equal instants in planning order.
    ASSERT_GE(plan.size(), 3u);
    // Equal instants keep the planning order: the advance reminder before Imsak, then Fajr itself.
    EXPECT_EQ(ids(plan)[0], "advance.fajr.2025-03-01");
    EXPECT_EQ(ids(plan)[1], "imsak.2025-03-01");
    EXPECT_EQ(ids(plan)[2], "prayer.fajr.2025-03-01");

    const PrayerReminder& fajr = plan[2];
    // The body is the place's name, a middle dot (U+00B7) and the start time formatted with the
    // same preferences.
    const std::string body = "Jakarta \u00B7 " + PrayerFormat::time(fajr.date, place, preferences);
    EXPECT_EQ(fajr.title, "Fajr");
    EXPECT_EQ(fajr.body, body);
    EXPECT_EQ(plan[0].title, "Fajr in 10 minutes");
    EXPECT_EQ(plan[0].body, body);

    preferences.language = AppLanguage::indonesian();
    preferences.advanceMinutes = 1;
    // The same plan in Indonesian, now with a one-minute advance, so the advance title uses the
    // singular "menit".
    const auto translated = ReminderPlanner::reminders(local(place, 2025, 3, 1), place, preferences, std::nullopt);
    EXPECT_EQ(find(translated, "prayer.fajr.2025-03-01")->title, "Subuh");
    EXPECT_EQ(find(translated, "advance.fajr.2025-03-01")->title, "Subuh dalam 1 menit");
    EXPECT_EQ(find(translated, "imsak.2025-03-01")->body, "Pengingat opsional. Puasa dimulai saat Subuh.");
}

TEST(ReminderPlannerTest, DaysAreNamedInThePlacesZone)
{
    // At UTC+14 the local day starts ten hours before the UTC one.
    const Place kiritimati{UUID(), "Kiritimati", 1.87, -157.43, "Pacific/Kiritimati"};
    const auto plan =
        ReminderPlanner::reminders(local(kiritimati, 2025, 3, 1), kiritimati, remindersOn(), std::nullopt);
    ASSERT_FALSE(plan.empty());
    EXPECT_NE(find(plan, "prayer.fajr.2025-03-01"), nullptr);
    EXPECT_NE(find(plan, "prayer.isha.2025-03-04"), nullptr);
    EXPECT_EQ(countStartingWith(plan, "prayer.fajr.2025-02-28"), 0u);
}

TEST(ReminderPlannerTest, LateEveningPlansWhatIsLeftOfTodayAndThreeMoreDays)
{
    const Place place = jakarta();
    const auto plan =
        ReminderPlanner::reminders(local(place, 2025, 2, 10, 23, 0), place, remindersOn(), std::nullopt);
    // Jakarta's Isha is long past at 23:00: tomorrow and the two days after, ten reminders each.
    ASSERT_EQ(plan.size(), 30u);
    EXPECT_EQ(plan.front().id, "advance.fajr.2025-02-11");
    EXPECT_EQ(plan.back().id, "prayer.isha.2025-02-13");
    EXPECT_EQ(std::count_if(plan.begin(), plan.end(),
                            [](const PrayerReminder& r) { return r.id.ends_with("2025-02-10"); }),
              0);
}

TEST(ReminderPlannerTest, AdvanceZeroGivesNoAdvanceReminders)
{
    AppPreferences preferences = remindersOn();
    preferences.advanceMinutes = 0;
    const auto plan = ReminderPlanner::reminders(local(jakarta(), 2025, 2, 1), jakarta(), preferences, std::nullopt);
    EXPECT_EQ(plan.size(), 20u);
    EXPECT_EQ(countStartingWith(plan, "advance."), 0u);
}

TEST(ReminderPlannerTest, AnAdvanceReminderAlreadyPastIsDroppedButItsStartStays)
{
    // Five minutes before Fajr with a ten-minute lead.
    const Place place = jakarta();
    const AppPreferences preferences = remindersOn();
    const Date fajr = PrayerEngine::schedule(local(place, 2025, 2, 5), place, preferences)[Prayer::fajr];
    // Starting 300 s before Fajr: its advance reminder at Fajr − 600 s is already past, while Fajr
    // itself is still ahead.
    const auto plan = ReminderPlanner::reminders(fajr - 300.0, place, preferences, std::nullopt);

    ASSERT_FALSE(plan.empty());
    EXPECT_EQ(plan.front().id, "prayer.fajr.2025-02-05");
    EXPECT_EQ(plan.front().date, fajr);
    EXPECT_EQ(find(plan, "advance.fajr.2025-02-05"), nullptr);
    // Exactly at a start, that start is no longer planned either.
    EXPECT_EQ(find(ReminderPlanner::reminders(fajr, place, preferences, std::nullopt), "prayer.fajr.2025-02-05"),
              nullptr);
}

TEST(ReminderPlannerTest, EngineErrorsPropagateUnchanged)
{
    Place badPlace = jakarta();
    // A latitude of 95 lies outside −90…90; together with advanceMinutes 61 it gives one bad place
    // and one set of bad preferences, each of which must fail.
    badPlace.latitude = 95;
    AppPreferences badPreferences = remindersOn();
    badPreferences.advanceMinutes = 61;
    const Date after = local(jakarta(), 2025, 2, 1);

    struct Case {
        const char* name;
        Place place;
        AppPreferences preferences;
    };
    for (const Case& c : {Case{"invalid place", badPlace, remindersOn()},
                          Case{"invalid preferences", jakarta(), badPreferences}}) {
        SCOPED_TRACE(c.name);
        try {
            ReminderPlanner::reminders(after, c.place, c.preferences, std::nullopt);
            // Reached only when the call returns instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const PrayerError& error) {
            EXPECT_EQ(error, PrayerError::invalidInput);
        }
    }
}

// ---- around a flight ----

class FlightReminderTest : public ::testing::Test {
protected:
    // Departure is Jakarta's Dhuhr on 3 February, computed with the same preferences the tests
    // plan with, so that the Dhuhr start falls exactly on the departure boundary.
    void SetUp() override
    {
        preferences = remindersOn();
        flight.plan.id = *UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
        flight.plan.departureAirport = cgk();
        flight.plan.arrivalAirport = jed();
        flight.plan.profile = CalculationProfile::ummAlQura;
        // Take-off at Jakarta's Dhuhr on 3 February, nine hours in the air.
        ground = PrayerEngine::schedule(local(jakarta(), 2025, 2, 3), jakarta(), preferences);
        flight.plan.departure = ground[Prayer::dhuhr];
        flight.plan.arrival = flight.plan.departure + 9 * 3600.0;
        // The half second on the Asr event makes its id end in ".5"; the sunrise event is there to
        // show that sunrise is never planned on board.
        flight.events = {
            FlightPrayerEvent{Prayer::asr, flight.plan.departure + 3 * 3600.0 + 0.5, -2.0, 95.0, 295.0},
            FlightPrayerEvent{Prayer::sunrise, flight.plan.departure + 4 * 3600.0, 3.0, 85.0, 293.0},
            FlightPrayerEvent{Prayer::maghrib, flight.plan.departure + 5 * 3600.0, 8.0, 75.0, 290.0},
        };
    }

    // Always plans at Jakarta, from the fixture's current preferences and flight, so a test
    // changes those members before calling it.
    std::vector<PrayerReminder> plan(Date after) const
    {
        return ReminderPlanner::reminders(after, jakarta(), preferences, flight);
    }

    AppPreferences preferences;
    FlightEstimate flight;
    DailySchedule ground;
};

TEST_F(FlightReminderTest, GroundRemindersStopBeforeTheDeparture)
{
    const auto reminders = plan(local(jakarta(), 2025, 2, 3));
    expectSortedByDate(reminders);
    EXPECT_NE(find(reminders, "prayer.fajr.2025-02-03"), nullptr);
    // Dhuhr starts exactly at take-off: the window is half-open, and its advance reminder goes with it.
    EXPECT_EQ(find(reminders, "prayer.dhuhr.2025-02-03"), nullptr);
    EXPECT_EQ(find(reminders, "advance.dhuhr.2025-02-03"), nullptr);
    for (const auto& reminder : reminders) {
        // Arrival-airport reminders also start with "prayer.", so they are left out of the check
        // against the departure.
        if (reminder.id.starts_with("prayer.") && !reminder.id.starts_with("prayer.arrival.")) {
            EXPECT_LT(reminder.date, flight.plan.departure) << reminder.id;
        }
    }
}

TEST_F(FlightReminderTest, ArrivalAirportRemindersStartAtTheLandingWithThePlansSettings)
{
    preferences.adjustments = {{"asr", 30}};  // the user's own offsets stay on the ground
    const Place airport = jed().place();
    const AppPreferences onArrival = flight.plan.calculationPreferences(preferences);
    // Computed for the day that contains the landing, with the plan's settings in place of the
    // user's.
    const DailySchedule arrivalDay = PrayerEngine::schedule(flight.plan.arrival, airport, onArrival);
    // Land exactly at Jeddah's Asr: it is planned, the Dhuhr before it is not.
    flight.plan.arrival = arrivalDay[Prayer::asr];

    const auto reminders = plan(local(jakarta(), 2025, 2, 3));
    const std::string prefix = "arrival." + planID + ".";
    const PrayerReminder* asr = find(reminders, "prayer." + prefix + "asr.2025-02-03");
    ASSERT_NE(asr, nullptr);
    EXPECT_EQ(asr->date, arrivalDay[Prayer::asr]);
    EXPECT_EQ(asr->body, "JED \u00B7 King Abdulaziz International Airport \u00B7 " +
                             PrayerFormat::time(asr->date, airport, onArrival));
    EXPECT_NE(find(reminders, "advance." + prefix + "asr.2025-02-03"), nullptr);
    EXPECT_EQ(find(reminders, "prayer." + prefix + "dhuhr.2025-02-03"), nullptr);
    // Planning from 3 February covers four local days, 3 to 6 February, so the arrival reminders
    // end with Isha on the 6th.
    EXPECT_NE(find(reminders, "prayer." + prefix + "isha.2025-02-06"), nullptr);
    EXPECT_EQ(countStartingWith(reminders, "prayer." + prefix + "fajr.2025-02-07"), 0u);
}

TEST_F(FlightReminderTest, ImsakGoesWithItsFajrAcrossTheDepartureAndTheArrival)
{
    // In Ramadan: take off five minutes before Jakarta's Fajr on 2 March and land five minutes before
    // Jeddah's. Each Imsak (ten minutes before Fajr) falls on the other side of the boundary from its Fajr;
    // the Fajr decides.
    preferences.imsakEnabled = true;
    const Place airport = jed().place();
    const AppPreferences onArrival = flight.plan.calculationPreferences(preferences);
    // Each Fajr comes from its own place's schedule: Jakarta with the user's preferences, Jeddah
    // with the plan's.
    const Date groundFajr = PrayerEngine::schedule(local(jakarta(), 2025, 3, 2), jakarta(), preferences)[Prayer::fajr];
    const Date arrivalFajr = PrayerEngine::schedule(local(airport, 2025, 3, 2), airport, onArrival)[Prayer::fajr];
    flight.plan.departure = groundFajr - 300.0;
    flight.plan.arrival = arrivalFajr - 300.0;
    flight.events.clear();

    const auto reminders = plan(local(jakarta(), 2025, 3, 1));
    EXPECT_NE(find(reminders, "imsak.2025-03-01"), nullptr);
    // Imsak at Fajr − 600 s lies before the take-off at Fajr − 300 s, yet it is dropped because
    // its Fajr falls after the take-off; the advance reminder at the same instant is dropped with
    // it.
    EXPECT_EQ(find(reminders, "imsak.2025-03-02"), nullptr);
    EXPECT_EQ(find(reminders, "advance.fajr.2025-03-02"), nullptr);

    const std::string prefix = "arrival." + planID + ".";
    const PrayerReminder* imsak = find(reminders, "imsak." + prefix + "2025-03-02");
    ASSERT_NE(imsak, nullptr);
    // The arrival side mirrors this: Imsak is before the landing but is kept, because its Fajr
    // comes after it.
    EXPECT_EQ(imsak->date, arrivalFajr - 600.0);
    EXPECT_LT(imsak->date, flight.plan.arrival);
    EXPECT_NE(find(reminders, "prayer." + prefix + "fajr.2025-03-02"), nullptr);
    EXPECT_NE(find(reminders, "advance." + prefix + "fajr.2025-03-02"), nullptr);
}

TEST_F(FlightReminderTest, InFlightStartsSkipSunriseAndShowUtcTimes)
{
    // With the 12-hour clock, the UTC time in the body should carry AM or PM.
    preferences.use24Hour = false;
    const auto reminders = plan(flight.plan.departure);
    // The id takes the event's whole seconds since 1970, then the ".5" left over from the
    // fixture's half second.
    const std::string asrID = "flight." + planID + ".asr." + std::to_string(static_cast<long long>(
                                  flight.events[0].date.secondsSince1970())) + ".5";
    ASSERT_EQ(asrID, "flight." + planID + "." + flight.events[0].id());

    const PrayerReminder* asr = find(reminders, asrID);
    ASSERT_NE(asr, nullptr);
    EXPECT_EQ(asr->date, flight.events[0].date);
    EXPECT_EQ(asr->title, "Asr");
    EXPECT_EQ(asr->body, "CGK \u2192 JED \u00B7 " +
                             format(FlightClock::utc, asr->date, flight.plan, preferences, false));
    EXPECT_TRUE(asr->body.find("PM") != std::string::npos || asr->body.find("AM") != std::string::npos);
    const PrayerReminder* advance = find(reminders, "advance." + asrID);
    ASSERT_NE(advance, nullptr);
    EXPECT_EQ(advance->date, asr->date - 600.0);
    EXPECT_EQ(advance->body, asr->body);

    EXPECT_EQ(countStartingWith(reminders, "flight." + planID + ".sunrise."), 0u);
    EXPECT_EQ(countStartingWith(reminders, "advance.flight." + planID + ".sunrise."), 0u);
    // Asr and Maghrib remain once sunrise is skipped; advance ids start with "advance." and are
    // not counted here.
    EXPECT_EQ(countStartingWith(reminders, "flight."), 2u);

    // A prayer the user does not want reminders for is skipped on board too.
    preferences.notifiedPrayers = {Prayer::asr};
    // With only Asr notified, only the Asr start remains on board.
    EXPECT_EQ(countStartingWith(plan(flight.plan.departure), "flight."), 1u);
}

TEST_F(FlightReminderTest, TheEarliestSixtyOfSeventyAreKept)
{
    // Two days on the ground before a late-evening take-off, four days at the arrival airport and ten
    // in-flight reminders.
    const Date after = local(jakarta(), 2025, 2, 3);
    // A take-off at 23:00 on 4 February leaves two whole ground days, 3 and 4 February: 2 × 5 × 2
    // = 20 candidates.
    flight.plan.departure = local(jakarta(), 2025, 2, 4, 23, 0);
    flight.plan.arrival = flight.plan.departure + 9 * 3600.0;
    flight.events.clear();
    for (Prayer prayer : obligatoryPrayers())
        flight.events.push_back({prayer, flight.plan.departure + 3600.0 * (1 + flight.events.size()), 0, 0, 0});

    // Dates ±1e12 seconds from the reference date leave that side of the window effectively
    // unbounded, and each call computes one side's candidates on its own.
    const auto ground = ReminderPlanner::placeReminders(after, jakarta(), preferences,
                                                        Date::sinceReferenceDate(-1e12), flight.plan.departure, "");
    const auto arrival =
        ReminderPlanner::placeReminders(after, jed().place(), flight.plan.calculationPreferences(preferences),
                                        flight.plan.arrival, Date::sinceReferenceDate(1e12), "arrival." + planID + ".");
    ASSERT_EQ(ground.size() + arrival.size() + 10, 70u);  // 20 + 40 + 10 candidates

    const auto reminders = plan(after);
    ASSERT_EQ(reminders.size(), 60u);
    expectSortedByDate(reminders);
    std::set<std::string> kept;
    for (const auto& reminder : reminders)
        kept.insert(reminder.id);
    std::vector<PrayerReminder> all = ground;
    all.insert(all.end(), arrival.begin(), arrival.end());
    // Every ground or arrival candidate that was dropped lies no earlier than the last reminder
    // kept, so the cut removed only the latest ones.
    for (const auto& reminder : all) {
        if (!kept.contains(reminder.id)) {
            EXPECT_GE(reminder.date, reminders.back().date) << reminder.id;
        }
    }
    // All five in-flight starts fall within the earliest 60 and are kept.
    EXPECT_EQ(countStartingWith(reminders, "flight."), 5u);
}

TEST_F(FlightReminderTest, AnArrivalAirportThatCannotBeComputedFailsTheWholePlan)
{
    // A latitude of 91 makes the arrival airport impossible to compute, so no reminders are
    // returned at all, not even the ground ones.
    flight.plan.arrivalAirport.latitude = 91;
    try {
        plan(local(jakarta(), 2025, 2, 3));
        ADD_FAILURE() << "no error";
    } catch (const PrayerError& error) {
        EXPECT_EQ(error, PrayerError::invalidInput);
    }
}

} // namespace
