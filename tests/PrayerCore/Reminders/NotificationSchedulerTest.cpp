/*
 * Tests of NotificationScheduler's replace, requestAccess and sendTest coroutines, driven against
 * the in-memory notification center double on a manual executor. For replace they check which
 * reminders become requests, and that prefixed identifiers are withdrawn while foreign ones stay.
 * They also check that validation fails before the center is touched, that a limit of 60 pending
 * requests is shared with foreign ones, in what order stale requests make room, and where failure
 * and cancellation stop the work. The permission and test-notification cases pin which
 * authorization states allow reminders, when the user is asked, and which errors become a blocked
 * result instead of propagating. Each test spawns a task, drains the executor and, where the
 * double holds answers, releases them one at a time.
 */
#include "PrayerCore/Reminders/NotificationScheduler.hpp"

#include "PrayerCore/Reminders/NotificationError.hpp"
#include "PrayerCore/Records/PrayerError.hpp"
#include "platform/tasks/Cancellation.hpp"
#include "platform/tasks/ManualExecutor.hpp"
#include "platform/tasks/TaskHandle.hpp"
#include "tests/PrayerCore/Reminders/NotificationCenterDouble.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

using namespace PrayerCore;
using PrayerCoreTesting::NotificationCenterDouble;
using Heliq::Date;

namespace {

// 2025-03-01 00:00:00 UTC.
const Date now = Date::since1970(1740787200.0);

PrayerReminder reminder(const std::string& id, Date date)
{
    // The title and body embed the id, so a test can tell which reminder a pending request came
    // from.
    return PrayerReminder{id, date, "Title " + id, "Body " + id};
}

// `count` reminders "r<first>", "r<first+1>", ... one minute apart, starting an hour from now.
std::vector<PrayerReminder> futureReminders(int count, int first = 0)
{
    std::vector<PrayerReminder> result;
    for (int i = 0; i < count; ++i)
        result.push_back(reminder("r" + std::to_string(first + i), now + 3600.0 + 60.0 * (first + i)));
    return result;
}

std::string own(const std::string& id)
{
    // The scheduler puts this prefix in front of every identifier it adds; the tests treat any
    // pending request without it as foreign.
    return "orvessa." + id;
}

class NotificationSchedulerTest : public ::testing::Test {
protected:
    // Runs a task to its end on the manual executor (late answers must be released by the test).
    template <class T>
    platform::TaskHandle<T> run(platform::Task<T> task)
    {
        // spawn only queues the coroutine; runAll drives it until it finishes or waits on an
        // answer the center holds. When answersLate is set, the returned handle can therefore
        // still be unfinished.
        auto handle = platform::spawn(executor, std::move(task));
        executor.runAll();
        return handle;
    }

    platform::TaskHandle<std::int64_t> replace(std::vector<PrayerReminder> reminders, bool sound = true)
    {
        // Every replacement made through the fixture uses the same fixed now, so whether a
        // reminder counts as past depends only on its offset from it.
        return run(NotificationScheduler::replace(std::move(reminders), sound, center, now));
    }

    void seedForeign(int count)
    {
        // Foreign identifiers lack the prefix. They take up room under the limit, but replace must
        // leave them pending.
        for (int i = 0; i < count; ++i)
            center.seed("other.app." + std::to_string(i));
    }

    platform::ManualExecutor executor;  // declared first: outlives the center's held answers
    NotificationCenterDouble center;
};

PrayerError::Case prayerErrorOf(const platform::TaskHandle<std::int64_t>& handle)
{
    try {
        // value() rethrows the task's exception. Only a PrayerError yields its case: a task that
        // succeeded ends in a logic_error, and any other exception passes straight through, so
        // either one fails the test.
        handle.value();
    } catch (const PrayerError& error) {
        return error.value();
    }
    throw std::logic_error("no PrayerError");
}

// ---- replace: results and what stays pending ----

TEST_F(NotificationSchedulerTest, EmptyListWithNothingPendingSchedulesNothing)
{
    auto handle = replace({});
    // The double answers at once unless told to hold answers, so one drain finishes the task.
    ASSERT_TRUE(handle.isFinished());
    EXPECT_EQ(handle.value(), 0);
    EXPECT_TRUE(center.pending.empty());
    EXPECT_TRUE(center.addedIdentifiers.empty());
}

TEST_F(NotificationSchedulerTest, EmptyListWithdrawsOurRequestsAndKeepsForeignOnes)
{
    center.seed(own("prayer.fajr.2025-03-01"));
    center.seed(own("advance.fajr.2025-03-01"));
    center.seed("test");
    center.seed("other.app.1");

    auto handle = replace({});
    EXPECT_EQ(handle.value(), 0);
    // pendingIdentifiers sorts, so the survivors are listed in sorted order; "test" has no prefix
    // and is kept like any foreign id.
    EXPECT_EQ(center.pendingIdentifiers(), (std::vector<std::string>{"other.app.1", "test"}));
}

TEST_F(NotificationSchedulerTest, RemindersAtOrBeforeNowScheduleNothingAndWithdrawOurs)
{
    center.seed(own("r0"));
    center.seed(own("old"));
    center.seed("other.app.1");

    // A reminder exactly at now counts as past, as do those half a second and a day earlier, so
    // only reminders strictly after now are scheduled.
    auto handle = replace({reminder("r0", now), reminder("r1", now - 0.5), reminder("r2", now - 86400.0)});
    EXPECT_EQ(handle.value(), 0);
    EXPECT_TRUE(center.addedIdentifiers.empty());
    EXPECT_EQ(center.pendingIdentifiers(), (std::vector<std::string>{"other.app.1"}));
}

TEST_F(NotificationSchedulerTest, FutureRemindersAreAddedInOrderAndReplaceTheirPendingSelves)
{
    center.seed(own("r1"));  // still wanted: re-added, not removed
    center.seed(own("gone"));
    auto reminders = futureReminders(3);
    // The past reminder is dropped before adding and does not count toward the result of 3.
    reminders.insert(reminders.begin(), reminder("past", now - 60.0));

    auto handle = replace(reminders);
    EXPECT_EQ(handle.value(), 3);
    EXPECT_EQ(center.addedIdentifiers, (std::vector<std::string>{own("r0"), own("r1"), own("r2")}));
    EXPECT_EQ(center.pendingIdentifiers(), (std::vector<std::string>{own("r0"), own("r1"), own("r2")}));
    // Only the unwanted "gone" is removed; r1 is overwritten in place by its re-add rather than
    // being removed first.
    ASSERT_EQ(center.removeCalls.size(), 1u);
    EXPECT_EQ(center.removeCalls[0], (std::vector<std::string>{own("gone")}));
    // The re-added request carries the new content.
    EXPECT_EQ(center.find(own("r1"))->content.title, "Title r1");
}

TEST_F(NotificationSchedulerTest, ReminderRequestCarriesTextsSoundAndUtcWholeSecondTrigger)
{
    // 05:00:30.7 UTC on 1 March 2025; the machine's zone must not matter.
    const Date at = now + 5 * 3600.0 + 30.7;
    const char* savedTZ = std::getenv("TZ");
    const std::optional<std::string> restore = savedTZ ? std::optional<std::string>(savedTZ) : std::nullopt;
    // TZ is set to a zone far from UTC around the call, so any conversion through the local zone
    // would shift the hour and fail the components check. The old value is restored before any
    // assertion can return early from the test.
    setenv("TZ", "Asia/Tokyo", 1);
    auto handle = replace({PrayerReminder{"prayer.fajr.2025-03-01", at, "Fajr", "Home · 05:00"}}, true);
    if (restore)
        setenv("TZ", restore->c_str(), 1);
    else
        unsetenv("TZ");
    ASSERT_EQ(handle.value(), 1);

    // The stored identifier is the prefix in front of the reminder's own id.
    const NotificationRequest* request = center.find("orvessa.prayer.fajr.2025-03-01");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->content, (NotificationContent{"Fajr", "Home · 05:00", true}));
    const auto* trigger = std::get_if<CalendarNotificationTrigger>(&request->trigger);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->dateComponents, (Heliq::DateComponents{2025, 3, 1, 5, 0, 30}));
    EXPECT_EQ(trigger->calendar.kind(), platform::CalendarKind::gregorian);
    // A zero offset from GMT at the fire time shows the trigger's calendar is in UTC, not the
    // process's zone.
    EXPECT_EQ(trigger->calendar.timeZone().secondsFromGMT(at), 0);
    EXPECT_FALSE(trigger->repeats);
}

TEST_F(NotificationSchedulerTest, WithoutSoundTheRequestIsSilent)
{
    replace(futureReminders(1), false).value();
    EXPECT_FALSE(center.find(own("r0"))->content.playsDefaultSound);
}

// ---- replace: input validation ----

TEST_F(NotificationSchedulerTest, BadInputFailsBeforeTheCenterIsRead)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<PrayerReminder> reminders;
        Date now;
    };
    std::vector<PrayerReminder> sixtyOne;  // mostly past, still too many
    for (int i = 0; i < 61; ++i)
        sixtyOne.push_back(reminder("r" + std::to_string(i), now - 60.0 * (i - 1)));
    const std::vector<Case> cases = {
        {"61 reminders", sixtyOne, now},
        {"duplicate ids", {reminder("a", now + 60), reminder("b", now + 120), reminder("a", now + 180)}, now},
        {"duplicate ids, one past", {reminder("a", now - 60), reminder("a", now + 60)}, now},
        {"infinite date", {reminder("a", Date::sinceReferenceDate(inf))}, now},
        {"date not a number", {reminder("a", Date::sinceReferenceDate(std::nan("")))}, now},
        {"now not a number", futureReminders(2), Date::sinceReferenceDate(std::nan(""))},
    };
    // One of the scheduler's own requests is seeded to show that a refused call withdraws nothing.
    center.seed(own("keep"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto handle = run(NotificationScheduler::replace(c.reminders, true, center, c.now));
        EXPECT_EQ(prayerErrorOf(handle), PrayerError::invalidInput);
    }
    // No read, add or remove at all: validation finishes before the first call to the center.
    EXPECT_EQ(center.pendingReads, 0u);
    EXPECT_EQ(center.addCalls, 0u);
    EXPECT_TRUE(center.removeCalls.empty());
    EXPECT_EQ(center.pendingIdentifiers(), (std::vector<std::string>{own("keep")}));
}

TEST_F(NotificationSchedulerTest, SixtyRemindersAreAccepted)
{
    // Sixty is the largest count accepted when nothing else is pending.
    EXPECT_EQ(replace(futureReminders(60)).value(), 60);
    EXPECT_EQ(center.pending.size(), 60u);
}

// ---- replace: the request limit ----

TEST_F(NotificationSchedulerTest, ForeignAndWantedRequestsTogetherMustFitTheLimit)
{
    seedForeign(10);
    center.seed(own("old"));

    // 10 foreign + 51 wanted = 61 is refused up front. The stale request of our own is not
    // counted, since 10 + 50 is then accepted.
    auto refused = replace(futureReminders(51));
    EXPECT_EQ(prayerErrorOf(refused), PrayerError::notificationCapacity);
    EXPECT_EQ(center.addCalls, 0u);
    EXPECT_TRUE(center.removeCalls.empty());
    // The refusal leaves all 11 seeded requests untouched.
    EXPECT_EQ(center.pending.size(), 11u);

    auto accepted = replace(futureReminders(50));
    EXPECT_EQ(accepted.value(), 50);
    EXPECT_EQ(center.pending.size(), 60u);
    EXPECT_EQ(center.find(own("old")), nullptr);
    // Without early removal the pending count would reach 10 + 1 + 50 = 61; staying at or under 60
    // shows the stale request went first.
    EXPECT_LE(center.mostPending, 60u);
}

TEST_F(NotificationSchedulerTest, PendingTestNotificationCountsAsForeign)
{
    center.seed("test");
    // The test notification's bare identifier counts as foreign: 1 + 60 = 61 is refused, 1 + 59 =
    // 60 fits, and it is still pending afterwards.
    EXPECT_EQ(prayerErrorOf(replace(futureReminders(60))), PrayerError::notificationCapacity);
    EXPECT_EQ(replace(futureReminders(59)).value(), 59);
    EXPECT_NE(center.find("test"), nullptr);
}

TEST_F(NotificationSchedulerTest, StaleRequestsMakeRoomBeforeTheAddsWhenTheUnionWouldOverflow)
{
    // 5 foreign; 40 of ours pending, of which 30 are stale ("stale.0" ... "stale.29") and 10 still wanted
    // ("r0" ... "r9"); 40 wanted in all. Union: 5 + 40 + 30 new = 75, so 15 stale go first.
    seedForeign(5);
    for (int i = 0; i < 30; ++i)
        center.seed(own("stale." + std::to_string(i)));
    for (int i = 0; i < 10; ++i)
        center.seed(own("r" + std::to_string(i)));

    auto handle = replace(futureReminders(40));
    EXPECT_EQ(handle.value(), 40);
    EXPECT_LE(center.mostPending, 60u);

    std::vector<std::string> firstFifteen;  // code-point order: 0, 1, 10 ... 19, 2, 20, 21
    for (const char* n : {"0", "1", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "2", "20", "21"})
        firstFifteen.push_back(own(std::string("stale.") + n));
    // Two removals take place. The first, made before the adds, holds as many stale ids as the
    // union exceeds 60, taken in code-point order. The second, made after the adds, is the full
    // sorted stale list, which repeats the first fifteen.
    ASSERT_EQ(center.removeCalls.size(), 2u);
    EXPECT_EQ(center.removeCalls[0], firstFifteen);
    ASSERT_EQ(center.removeCalls[1].size(), 30u);  // every stale identifier, the first fifteen included
    EXPECT_TRUE(std::is_sorted(center.removeCalls[1].begin(), center.removeCalls[1].end()));
    EXPECT_EQ(std::vector<std::string>(center.removeCalls[1].begin(), center.removeCalls[1].begin() + 15),
              firstFifteen);

    // 5 foreign plus 40 wanted remain; all 30 stale requests are gone.
    EXPECT_EQ(center.pending.size(), 45u);
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(center.find("other.app." + std::to_string(i)), nullptr);
    for (int i = 0; i < 40; ++i)
        EXPECT_NE(center.find(own("r" + std::to_string(i))), nullptr);
}

TEST_F(NotificationSchedulerTest, RoomIsMadeOnlyBeyondTheLimitAndInCodePointOrder)
{
    struct Case {
        const char* name;
        int foreign;
        std::vector<std::string> stale;  // our pending ids that are no longer wanted
        int wanted;                      // new reminders, none of them pending yet
        std::vector<std::string> removedFirst;
    };
    // "union of 60" is 10 foreign + 5 stale + 45 new = 60, so nothing leaves early. "union of 62"
    // is 0 + 3 + 59 = 62, so two leave early.
    const std::vector<Case> cases = {
        // Exactly the limit in the union: nothing goes before the adds.
        {"union of 60", 10, {"s.0", "s.1", "s.2", "s.3", "s.4"}, 45, {}},
        // Two over: the first two stale ids by code point, so "z" (U+007A) before "é" (U+00E9).
        {"union of 62", 0, {"\u00e9", "z", "a"}, 59, {own("a"), own("z")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ManualExecutor steps;
        NotificationCenterDouble fresh;
        for (int i = 0; i < c.foreign; ++i)
            fresh.seed("other.app." + std::to_string(i));
        std::vector<std::string> allStale;
        for (const std::string& id : c.stale) {
            fresh.seed(own(id));
            allStale.push_back(own(id));
        }
        // Sorts by unsigned byte, so UTF-8 strings order by code point. A plain char comparison
        // would put the é bytes first, since they are negative where char is signed.
        std::sort(allStale.begin(), allStale.end(), [](const std::string& a, const std::string& b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
            });
        });

        auto handle =
            platform::spawn(steps, NotificationScheduler::replace(futureReminders(c.wanted), true, fresh, now));
        steps.runAll();
        EXPECT_EQ(handle.value(), c.wanted);
        EXPECT_LE(fresh.mostPending, 60u);

        std::vector<std::vector<std::string>> expectedRemovals;
        if (!c.removedFirst.empty())
            expectedRemovals.push_back(c.removedFirst);
        // Whatever left early, the final removal lists every stale id in code-point order.
        expectedRemovals.push_back(allStale);
        EXPECT_EQ(fresh.removeCalls, expectedRemovals);
        // Only foreign and wanted requests remain, so the stale ones all went.
        EXPECT_EQ(fresh.pending.size(), static_cast<std::size_t>(c.foreign + c.wanted));
    }
}

// ---- replace: failures and cancellation half-way ----

TEST_F(NotificationSchedulerTest, AFailingAddStopsAtOnceAndLeavesEarlierAddsAndStaleRequests)
{
    center.seed(own("stale"));
    // The add numbered 2 (the third) fails. r0 and r1 stay, r2 is not stored, r3 and r4 are never
    // asked for, and the stale request is not removed.
    center.failingAdd = 2;

    auto handle = replace(futureReminders(5));
    EXPECT_THROW(handle.value(), NotificationError);
    // Three add calls, not five, show the scheduler stops at the first failure instead of trying
    // the rest.
    EXPECT_EQ(center.addCalls, 3u);
    EXPECT_EQ(center.pendingIdentifiers(), (std::vector<std::string>{own("r0"), own("r1"), own("stale")}));
    EXPECT_TRUE(center.removeCalls.empty());
}

TEST_F(NotificationSchedulerTest, CancellationIsObservedAtEachCheckpoint)
{
    // The replacement is cancelled while the center holds the answer to call `cancelDuring` (0: the
    // pending read, k >= 1: the k-th add); it finishes that call and stops at the next check.
    struct Case {
        std::size_t cancelDuring;
        std::size_t expectedAdds;
    };
    // Case k cancels while call k is held and expects exactly k adds. The held call still
    // completes, and the check that follows it stops the task.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
        SCOPED_TRACE(c.cancelDuring);
        platform::ManualExecutor steps;
        NotificationCenterDouble late;
        late.answersLate = true;
        late.seed(own("stale"));

        auto handle = platform::spawn(steps, NotificationScheduler::replace(futureReminders(3), true, late, now));
        steps.runAll();
        for (std::size_t call = 0; call < c.cancelDuring; ++call) {
            ASSERT_TRUE(late.answerNext());
            steps.runAll();
        }
        // Exactly one answer is held when cancelling, confirming the task is waiting on call
        // number cancelDuring.
        ASSERT_EQ(late.heldCount(), 1u);
        handle.cancel();
        late.answerNext();
        steps.runAll();

        ASSERT_TRUE(handle.isFinished());
        EXPECT_THROW(handle.value(), platform::CancellationError);
        EXPECT_EQ(late.addedIdentifiers.size(), c.expectedAdds);
        EXPECT_EQ(late.addCalls, c.expectedAdds);
        EXPECT_TRUE(late.removeCalls.empty());
        // Cancellation stops the task before the stale removal, so the stale request stays
        // pending.
        EXPECT_NE(late.find(own("stale")), nullptr);
    }
}

TEST_F(NotificationSchedulerTest, CancelledBeforeItRanStillOnlyStopsAfterReadingPending)
{
    center.seed(own("stale"));
    auto handle = platform::spawn(executor, NotificationScheduler::replace(futureReminders(2), true, center, now));
    // Cancelling before the executor first runs still lets the pending read happen; the first
    // cancellation check follows it, as one read and zero adds show.
    handle.cancel();
    executor.runAll();
    EXPECT_THROW(handle.value(), platform::CancellationError);
    EXPECT_EQ(center.pendingReads, 1u);
    EXPECT_EQ(center.addCalls, 0u);
    EXPECT_NE(center.find(own("stale")), nullptr);
}

// ---- permission ----

struct AccessCase {
    const char* name;
    NotificationAuthorizationStatus status;
    bool grants;
    std::exception_ptr requestError;
    bool expected;
    bool asks;
};

TEST_F(NotificationSchedulerTest, RequestAccessFollowsTheStatusAndAsksOnlyWhenUndetermined)
{
    using S = NotificationAuthorizationStatus;
    const auto notAllowed =
        std::make_exception_ptr(NotificationError(NotificationError::notificationsNotAllowed, "not allowed"));
    // authorized, provisional and ephemeral give access without asking. denied and a value outside
    // the named cases refuse without asking. Only notDetermined asks, and a
    // notificationsNotAllowed error from the request becomes false instead of propagating.
    const std::vector<AccessCase> cases = {
        {"authorized", S::authorized, false, nullptr, true, false},
        {"provisional", S::provisional, false, nullptr, true, false},
        {"ephemeral", S::ephemeral, false, nullptr, true, false},
        {"denied", S::denied, true, nullptr, false, false},
        {"unknown status", static_cast<S>(7), true, nullptr, false, false},
        {"undetermined, granted", S::notDetermined, true, nullptr, true, true},
        {"undetermined, refused", S::notDetermined, false, nullptr, false, true},
        {"undetermined, not allowed", S::notDetermined, true, notAllowed, false, true},
    };
    for (const AccessCase& c : cases) {
        SCOPED_TRACE(c.name);
        NotificationCenterDouble double_;
        double_.status = c.status;
        double_.grants = c.grants;
        double_.requestError = c.requestError;
        auto handle = run(NotificationScheduler::requestAccess(double_));
        EXPECT_EQ(handle.value(), c.expected);
        if (c.asks) {
            ASSERT_EQ(double_.requestedOptions.size(), 1u);
            EXPECT_EQ(static_cast<unsigned>(double_.requestedOptions[0]), 6u);  // alert and sound
        } else {
            EXPECT_TRUE(double_.requestedOptions.empty());
        }
    }
}

TEST_F(NotificationSchedulerTest, OtherPermissionErrorsPropagate)
{
    center.status = NotificationAuthorizationStatus::notDetermined;
    center.requestError =
        std::make_exception_ptr(NotificationError(NotificationError::notificationUnavailable, "no service"));
    // A notificationUnavailable error from the request is not turned into false; it propagates
    // from both requestAccess and sendTest, and sendTest adds nothing.
    EXPECT_THROW(run(NotificationScheduler::requestAccess(center)).value(), NotificationError);
    EXPECT_THROW(run(NotificationScheduler::sendTest(true, AppLanguage::english(), center)).value(),
                 NotificationError);
    EXPECT_TRUE(center.pending.empty());
}

// ---- test notification ----

TEST_F(NotificationSchedulerTest, TestNotificationIsQueuedAndReplacesAPendingOne)
{
    center.seed("test");
    auto handle = run(NotificationScheduler::sendTest(false, AppLanguage::english(), center));
    // The fixed identifier "test" is reused, so a new test notification overwrites the pending one
    // rather than adding a second.
    EXPECT_EQ(handle.value(), TestNotificationResult::queued);
    ASSERT_EQ(center.pending.size(), 1u);
    const NotificationRequest& request = center.pending[0];
    EXPECT_EQ(request.identifier, "test");
    EXPECT_EQ(request.content, (NotificationContent{"Orvessa", "Your prayer reminders are ready.", false}));
    // The test notification fires once, three seconds after it is added.
    EXPECT_EQ(request.trigger, NotificationTrigger(TimeIntervalNotificationTrigger{3.0, false}));
}

TEST_F(NotificationSchedulerTest, TestNotificationBodyIsInTheGivenLanguageAndTheTitleIsNot)
{
    // Only the body follows the given language; the title is the same text as in English.
    run(NotificationScheduler::sendTest(true, AppLanguage::indonesian(), center)).value();
    ASSERT_EQ(center.pending.size(), 1u);
    EXPECT_EQ(center.pending[0].content,
              (NotificationContent{"Orvessa", "Pengingat salat Anda sudah siap.", true}));
}

TEST_F(NotificationSchedulerTest, TestNotificationIsBlockedWithoutPermission)
{
    using S = NotificationAuthorizationStatus;
    struct Case {
        const char* name;
        S status;
        bool grants;
        bool addNotAllowed;
    };
    // blocked covers a denied status, a refused request, and an add that fails with
    // notificationsNotAllowed. Only the last case reaches the center's add.
    for (Case c : {Case{"denied", S::denied, true, false}, Case{"user refuses", S::notDetermined, false, false},
                   Case{"add not allowed", S::authorized, true, true}}) {
        SCOPED_TRACE(c.name);
        NotificationCenterDouble double_;
        double_.status = c.status;
        double_.grants = c.grants;
        if (c.addNotAllowed) {
            double_.failingAdd = 0;
            double_.addError =
                std::make_exception_ptr(NotificationError(NotificationError::notificationsNotAllowed, "no"));
        }
        auto handle = run(NotificationScheduler::sendTest(true, AppLanguage::english(), double_));
        EXPECT_EQ(handle.value(), TestNotificationResult::blocked);
        EXPECT_TRUE(double_.pending.empty());
        EXPECT_EQ(double_.addCalls, c.addNotAllowed ? 1u : 0u);
    }
}

TEST_F(NotificationSchedulerTest, TestNotificationAfterTheUserGrantsPermission)
{
    center.status = NotificationAuthorizationStatus::notDetermined;
    center.answersLate = true;  // the user takes a while to answer
    auto handle = platform::spawn(executor, NotificationScheduler::sendTest(true, AppLanguage::english(), center));
    executor.runAll();
    // Releases held answers one at a time, draining the executor after each so the coroutine can
    // issue its next call, until nothing is held.
    while (center.answerNext())
        executor.runAll();
    EXPECT_EQ(handle.value(), TestNotificationResult::queued);
    EXPECT_NE(center.find("test"), nullptr);
}

TEST_F(NotificationSchedulerTest, OtherAddErrorsOfTheTestPropagate)
{
    // The default addError is notificationUnavailable, which is not mapped to blocked and so
    // propagates.
    center.failingAdd = 0;
    EXPECT_THROW(run(NotificationScheduler::sendTest(true, AppLanguage::english(), center)).value(),
                 NotificationError);
}

} // namespace
