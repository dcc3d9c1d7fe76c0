// A week of the application on the desktop's own notification center, 30 seconds at a time: a Ramadan
// week with automatic location in Jakarta and every reminder kind on, a six-hour suspend over the night,
// the clock set back an hour and then forward two, and a flight to Jeddah after whose landing the system
// time zone changes. Only the notification center is real; its deliverer records what it shows and its
// alarm goes off when the simulated clock reaches the deadline it was armed for.
//
// After every step:
// - the center holds exactly what the planner gave the last refresh, less what has come due since (a
//   reminder already shown at the same instant is not taken again: the clock may be set back over it);
// - it never holds more than the center's limit of requests, and the store reports no error;
// - what came due while the machine was awake was shown within its minute; what came due while it slept
//   or while the clock skipped forward was shown at wake when at most five minutes late, dropped
//   otherwise; nothing was shown twice.
#include "tests/app/state/AppStoreFakes.hpp"

#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Flight/AirportCatalog.hpp"
#include "PrayerCore/Reminders/NotificationScheduler.hpp"
#include "PrayerCore/Reminders/ReminderPlanner.hpp"
#include "services/desktop/DesktopNotificationCenter.hpp"
#include "tests/services/desktop/notifications/NotificationTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>

using namespace AppStoreTesting;

namespace {

using platform::DesktopNotificationCenter;
using platform::SystemEvent;

constexpr double minute = 60;
constexpr double hour = 3600;

Heliq::Date utc(int year, int month, int day, int hourOfDay, int minuteOfHour)
{
    return *platform::Calendar::gregorianGMT().date(Heliq::DateComponents {year, month, day, hourOfDay, minuteOfHour, 0});
}

std::string timeText(Heliq::Date date)
{
    const auto fields = platform::Calendar::gregorianGMT().components(date);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld %02lld:%02lld:%02lldZ", static_cast<long long>(*fields->year),
                  static_cast<long long>(*fields->month), static_cast<long long>(*fields->day),
                  static_cast<long long>(*fields->hour), static_cast<long long>(*fields->minute),
                  static_cast<long long>(*fields->second));
    return buffer;
}

// One reminder as the center should hold it.
struct Held {
    Heliq::DateComponents fields;  // the trigger's fields, in UTC
    Heliq::Date due;               // the instant they name
    std::string title;
    std::string body;
    bool sound = false;
    bool operator==(const Held&) const = default;
};
using Holding = std::map<std::string, Held>;  // by request identifier

Held held(Heliq::Date date, std::string title, std::string body, bool sound)
{
    const platform::Calendar utcCalendar = platform::Calendar::gregorianGMT();
    const Heliq::DateComponents fields = *utcCalendar.components(date);
    return Held {fields, *utcCalendar.date(fields), std::move(title), std::move(body), sound};
}

// Shows nothing; writes down what it was asked to show and when.
class RecordingDeliverer final : public platform::NotificationDeliverer {
public:
    struct Delivery {
        std::string identifier;
        Heliq::Date at;
    };

    explicit RecordingDeliverer(const platform::Clock& clock) : clock_(clock) {}
    void deliver(const NotificationRequest& request, bool) override
    {
        deliveries.push_back({request.identifier, clock_.now()});
    }
    platform::Task<bool> serviceAnswers() override { co_return true; }

    std::vector<Delivery> deliveries;

private:
    const platform::Clock& clock_;
};

// Wall-clock time the machine did not live through: asleep, or skipped by setting the clock forward.
struct Gap {
    Heliq::Date from;
    Heliq::Date to;
};

struct Event {
    std::string name;
    Heliq::Date at;  // on the machine's clock
    std::function<void()> happen;
};

class SimulatedWeek : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        harness.clock.current = start;
        preferences.automaticLocation = true;
        preferences.notificationsEnabled = true;
        preferences.advanceMinutes = 10;
        preferences.imsakEnabled = true;
        preferences.imsakMinutes = 10;
        harness.storePreferences(preferences);

        auto deliverer = std::make_unique<RecordingDeliverer>(harness.clock);
        auto alarm = std::make_unique<notification_test::FakeAlarm>();
        this->deliverer = deliverer.get();
        this->alarm = alarm.get();
        center = std::make_unique<DesktopNotificationCenter>(harness.clock, dataFolder.path() / "orvessa",
                                                             std::move(deliverer), std::move(alarm));
        harness.notificationCenter = center.get();

        flight.id = UUID::random();
        flight.departureAirport = *AirportCatalog::airport("CGK");
        flight.arrivalAirport = *AirportCatalog::airport("JED");
        flight.departure = utc(2025, 3, 7, 3, 0);  // 10:00 in Jakarta
        flight.arrival = flight.departure + 9.5 * hour;  // 15:30 in Jeddah
    }

    void TearDown() override
    {
        // The store goes before the center it holds.
        store.reset();
    }

    // ---- the world around the store ----

    // Where the machine is, as its positioning service reports it; none on board.
    std::optional<platform::Location> position() const
    {
        const Heliq::Date now = harness.clock.current;
        if (now >= flight.departure && now < flight.arrival) {
            return std::nullopt;
        }
        const Place& jakarta = Place::jakarta();
        if (now < flight.departure) {
            return platform::Location {jakarta.latitude, jakarta.longitude, 40, now};
        }
        return platform::Location {21.5433, 39.1728, 40, now};
    }

    // Answers every location request and reverse lookup the store made, until it makes no more.
    void settle()
    {
        for (int round = 0; round < 50; ++round) {
            harness.settle();
            bool answered = false;
            while (answeredRequests < harness.location.locationRequests) {
                ++answeredRequests;
                answered = true;
                if (const auto fix = position()) {
                    harness.location.answer({*fix});
                } else {
                    harness.location.fail();
                }
            }
            while (answeredLookups < harness.geocoder.waiting.size()) {
                platform::Placemark placemark;
                placemark.locality = harness.clock.current < flight.departure ? "Jakarta" : "Jeddah";
                harness.geocoder.answer(answeredLookups++, {placemark});
                answered = true;
            }
            if (!answered) {
                return;
            }
        }
        ADD_FAILURE() << "the store keeps asking for locations";
    }

    // The application asks the center to look again on wake and when the clock or the zone changed; the
    // timerfd goes off then too.
    void recheck()
    {
        center->recheck();
        settle();
    }

    void send(SystemEvent event)
    {
        harness.observers.send(event);
        settle();
    }

    // ---- what the center should hold ----

    std::vector<NotificationRequest> pendingRequests()
    {
        platform::ManualExecutor executor;
        auto handle = platform::spawn(executor, center->pendingNotificationRequests());
        executor.runAll();
        return handle.value();
    }

    Holding holding(std::size_t& total)
    {
        const auto requests = pendingRequests();
        total = requests.size();
        Holding result;
        for (const auto& request : requests) {
            if (!request.identifier.starts_with(NotificationScheduler::prefix)) {
                continue;
            }
            const auto& trigger = std::get<CalendarNotificationTrigger>(request.trigger);
            result[request.identifier] = Held {trigger.dateComponents, *trigger.calendar.date(trigger.dateComponents),
                                               request.content.title, request.content.body,
                                               request.content.playsDefaultSound};
        }
        return result;
    }

    // What the planner says for the store's state at its last refresh, as the scheduler hands it over.
    Holding planned()
    {
        const auto place = store->selectedPlace() ? store->selectedPlace() : store->effectivePlace();
        if (!place) {
            return {};
        }
        const auto reminders =
            ReminderPlanner::reminders(store->now(), *place, store->preferences(), store->activeFlight());
        Holding result;
        for (const auto& reminder : reminders) {
            const std::string identifier = std::string(NotificationScheduler::prefix) + reminder.id;
            Held wanted = held(reminder.date, reminder.title, reminder.body, store->preferences().notificationSound);
            if (shownAt.contains({identifier, wanted.due.secondsSinceReferenceDate()})) {
                notTakenAgain.insert(identifier);
                continue;
            }
            result[identifier] = std::move(wanted);
        }
        return result;
    }

    const Gap* gapHolding(Heliq::Date due) const
    {
        for (const Gap& gap : gaps) {
            if (gap.from < due && due <= gap.to) {
                return &gap;
            }
        }
        return nullptr;
    }

    void fail(const std::string& moment, const std::string& what)
    {
        ADD_FAILURE() << moment << " at " << timeText(harness.clock.current) << ": " << what;
        failed = true;
    }

    static std::string describe(const Holding& holding)
    {
        std::ostringstream out;
        for (const auto& [identifier, item] : holding) {
            out << "\n    " << identifier << " @ " << timeText(item.due) << " \"" << item.title << "\" \"" << item.body
                << "\"";
        }
        return out.str();
    }

    // Checks everything the test promises about the moment just reached.
    void verify(const std::string& moment)
    {
        const Heliq::Date now = harness.clock.current;
        std::size_t total = 0;
        // Reading the pending set deals with what came due; here that would be too late.
        const std::size_t shownBefore = deliverer->deliveries.size();
        const Holding actual = holding(total);
        if (deliverer->deliveries.size() != shownBefore) {
            fail(moment, "a reminder came due and waited until the test looked");
        }
        // The alarm waits for the earliest request, so that it goes off at its instant.
        std::optional<Heliq::Date> earliest;
        for (const auto& [identifier, item] : actual) {
            earliest = earliest ? std::min(*earliest, item.due) : item.due;
        }
        if (alarm->armed != earliest) {
            fail(moment, "the alarm is armed for " + (alarm->armed ? timeText(*alarm->armed) : "nothing") +
                             ", the earliest request is due at " + (earliest ? timeText(*earliest) : "never"));
        }
        maximumHeld = std::max(maximumHeld, total);
        if (total > NotificationScheduler::requestLimit) {
            fail(moment, "the center holds " + std::to_string(total) + " requests");
        }
        if (store->error()) {
            fail(moment, "the store reports \"" + *store->error() + "\"");
        }

        const int reloads = harness.widgets.reloads;
        const bool refreshed = reloads != lastReloads;
        refreshes += reloads - lastReloads;
        lastReloads = reloads;
        const Holding fresh = refreshed ? planned() : Holding {};

        // Everything shown since the last look was expected, came due, and was shown in time, once.
        for (; shownCount < deliverer->deliveries.size(); ++shownCount) {
            const auto& delivery = deliverer->deliveries[shownCount];
            Holding::const_iterator item = expected.find(delivery.identifier);
            const Holding* from = &expected;
            if (item == expected.end()) {
                item = fresh.find(delivery.identifier);
                from = &fresh;
            }
            if (!shownIdentifiers.insert(delivery.identifier).second) {
                fail(moment, delivery.identifier + " shown a second time");
                continue;
            }
            if (!delivery.identifier.starts_with(NotificationScheduler::prefix)) {
                continue;
            }
            if (item == from->end()) {
                fail(moment, delivery.identifier + " shown without being planned");
                continue;
            }
            const double late = delivery.at - item->second.due;
            shownAt.insert({delivery.identifier, item->second.due.secondsSinceReferenceDate()});
            if (late < 0) {
                fail(moment, delivery.identifier + " shown " + std::to_string(-late) + " s early");
            } else if (gapHolding(item->second.due)) {
                ++shownLate;
                if (late > DesktopNotificationCenter::latenessLimit) {
                    fail(moment, delivery.identifier + " shown " + std::to_string(late) + " s late");
                }
            } else if (late >= minute) {
                fail(moment, delivery.identifier + " shown " + std::to_string(late) + " s after its instant");
            } else {
                maximumAwakeLateness = std::max(maximumAwakeLateness, late);
            }
            if (from == &expected) {
                expected.erase(item);
            }
        }

        // What came due and was not shown must have been stale when the machine could first show it.
        for (auto item = expected.begin(); item != expected.end();) {
            if (item->second.due > now) {
                ++item;
                continue;
            }
            const auto stillHeld = actual.find(item->first);
            const Gap* gap = gapHolding(item->second.due);
            if (stillHeld != actual.end() && stillHeld->second.due == item->second.due) {
                fail(moment, item->first + " due at " + timeText(item->second.due) + " is still pending");
            } else if (!gap) {
                fail(moment, item->first + " due at " + timeText(item->second.due) + " while awake was never shown");
            } else if (gap->to - item->second.due <= DesktopNotificationCenter::latenessLimit) {
                fail(moment, item->first + " was " + std::to_string(gap->to - item->second.due) +
                                 " s late at wake and was not shown");
            } else {
                ++dropped;
            }
            item = expected.erase(item);
        }

        // The rest is what the center holds: the new plan after a refresh, what is left of the old one
        // otherwise.
        if (refreshed) {
            expected.clear();
            for (const auto& [identifier, item] : fresh) {
                if (item.due > now) {
                    expected.insert({identifier, item});
                }
            }
        }
        if (actual != expected) {
            Holding missing;
            Holding extra;
            for (const auto& [identifier, item] : expected) {
                const auto other = actual.find(identifier);
                if (other == actual.end() || other->second != item) {
                    missing.insert({identifier, item});
                }
            }
            for (const auto& [identifier, item] : actual) {
                const auto other = expected.find(identifier);
                if (other == expected.end() || other->second != item) {
                    extra.insert({identifier, item});
                }
            }
            fail(moment, std::string(refreshed ? "after a refresh" : "between refreshes") +
                             ", the center does not hold what was planned.\n  expected but not held:" + describe(missing) +
                             "\n  held but not expected:" + describe(extra));
        }
        expected = actual;
    }

    // ---- time ----

    // Thirty seconds of an awake machine: the alarm goes off at each deadline it reaches, then the store
    // ticks. A deadline on the tick's own instant goes off after the tick, the harder order for the store.
    void tick()
    {
        const Heliq::Date target = harness.clock.current + 30;
        while (alarm->armed && *alarm->armed < target && !failed) {
            harness.clock.current = std::max(harness.clock.current, *alarm->armed);
            alarm->fire();
            settle();
            verify("alarm");
        }
        harness.clock.current = target;
        harness.timers.fire();
        settle();
        if (alarm->armed && *alarm->armed <= target) {
            alarm->fire();
            settle();
        }
        ++ticks;
        verify("tick");
    }

    const Heliq::Date start = utc(2025, 3, 2, 17, 0);  // Monday 3 March 2025, midnight in Jakarta, Ramadan 1446
    const Heliq::Date end = start + 7 * 24 * hour;

    // The center writes and syncs its file at every change, thousands of times in a week of plans; a
    // folder in memory takes them without waiting for a disk.
    static std::filesystem::path memoryBacked()
    {
        std::error_code error;
        return std::filesystem::is_directory("/dev/shm", error) ? std::filesystem::path("/dev/shm")
                                                                : std::filesystem::temp_directory_path();
    }

    StoreHarness harness;
    storage_test::TemporaryFolder dataFolder {memoryBacked()};
    std::unique_ptr<DesktopNotificationCenter> center;
    std::unique_ptr<AppStore> store;
    RecordingDeliverer* deliverer = nullptr;
    notification_test::FakeAlarm* alarm = nullptr;
    AppPreferences preferences;
    FlightPlan flight;

    int answeredRequests = 0;
    std::size_t answeredLookups = 0;
    std::vector<Gap> gaps;
    Holding expected;
    std::size_t shownCount = 0;
    std::set<std::string> shownIdentifiers;
    std::set<std::pair<std::string, double>> shownAt;
    std::set<std::string> notTakenAgain;
    bool failed = false;
    int lastReloads = 0;

    int ticks = 0;
    int refreshes = 0;
    int shownLate = 0;
    int dropped = 0;
    std::size_t maximumHeld = 0;
    double maximumAwakeLateness = 0;
};

TEST_F(SimulatedWeek, RemindersFollowThePlanThroughSuspendClockChangesAndAFlight)
{
    const auto began = std::chrono::steady_clock::now();
    const Place& jakarta = Place::jakarta();
    const DailySchedule wednesday = PrayerEngine::schedule(utc(2025, 3, 5, 5, 0), jakarta, preferences);
    const DailySchedule thursday = PrayerEngine::schedule(utc(2025, 3, 6, 5, 0), jakarta, preferences);
    const Heliq::Date fajr = wednesday[Prayer::fajr];
    const Heliq::Date asr = thursday[Prayer::asr];
    const Heliq::Date isha = thursday[Prayer::isha];

    std::vector<Event> events = {
        // Asleep through the night; the lid opens three minutes after Fajr, thirteen after Imsak.
        {"suspend", fajr + 3 * minute - 6 * hour,
         [&] {
             gaps.push_back({harness.clock.current, harness.clock.current + 6 * hour});
             harness.clock.current += 6 * hour;
             send(SystemEvent::didWake);
             recheck();
         }},
        // The clock is set back over Asr and its advance reminder, both already shown.
        {"clock set back", asr + 15 * minute,
         [&] {
             harness.clock.current -= hour;
             send(SystemEvent::clockChanged);
             recheck();
         }},
        // And forward over Maghrib to two minutes after Isha.
        {"clock set forward", isha + 2 * minute - 2 * hour,
         [&] {
             gaps.push_back({harness.clock.current, harness.clock.current + 2 * hour});
             harness.clock.current += 2 * hour;
             send(SystemEvent::clockChanged);
             recheck();
         }},
        {"flight saved", flight.departure - 3 * hour,
         [&] {
             store->saveFlight(flight, true);
             settle();
         }},
        // Twenty minutes after landing the system zone follows the traveller.
        {"time zone changed", flight.arrival + 20 * minute,
         [&] {
             harness.zone = "Asia/Riyadh";
             send(SystemEvent::timeZoneChanged);
             recheck();
         }},
    };

    store = harness.makeStore();
    settle();
    verify("start-up");
    ASSERT_TRUE(store->systemPlace());

    std::size_t next = 0;
    while (harness.clock.current < end && !failed) {
        tick();
        while (next < events.size() && events[next].at <= harness.clock.current && !failed) {
            events[next].happen();
            verify(events[next].name);
            ++next;
        }
    }
    ASSERT_FALSE(failed);
    EXPECT_EQ(next, events.size());

    // The week really went through what it was meant to.
    EXPECT_EQ(store->systemPlace()->timeZoneID, "Asia/Riyadh");
    EXPECT_EQ(store->lastFlightPhase(), FlightPhase::arrived);
    const auto shownWith = [&](const std::string& kind) {
        return std::count_if(shownIdentifiers.begin(), shownIdentifiers.end(), [&](const std::string& identifier) {
            return identifier.starts_with(std::string(NotificationScheduler::prefix) + kind);
        });
    };
    EXPECT_GE(shownWith("imsak."), 5);
    EXPECT_GE(shownWith("advance."), 20);
    EXPECT_GE(shownWith("flight."), 1);
    EXPECT_GE(shownWith("prayer.arrival."), 10);
    EXPECT_EQ(shownLate, 2) << "Fajr at wake and Isha after the clock was set forward";
    EXPECT_EQ(dropped, 5) << "Imsak and Fajr's advance at wake; Maghrib, its advance and Isha's after the jump";
    EXPECT_TRUE(notTakenAgain.contains("orvessa.prayer.asr.2025-03-06"));
    EXPECT_TRUE(notTakenAgain.contains("orvessa.advance.asr.2025-03-06"));

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("simulated week: %d ticks, %d refreshes, %zu reminders shown (%d late at wake), %d dropped as stale, "
                "at most %zu pending, latest awake delivery %.0f s after its instant, %.1f s\n",
                ticks, refreshes, shownIdentifiers.size(), shownLate, dropped, maximumHeld, maximumAwakeLateness,
                seconds);
    RecordProperty("ticks", ticks);
    RecordProperty("refreshes", refreshes);
    RecordProperty("shown", static_cast<int>(shownIdentifiers.size()));
    RecordProperty("dropped", dropped);
}

} // namespace
