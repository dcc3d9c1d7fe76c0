/*
 * Exercises the desktop notification center against a fake clock, a fake deliverer and a fake
 * alarm, with the pending set kept in a JSON file inside a temporary folder. Each test adds,
 * removes or replans requests, moves the clock, fires the alarm or calls recheck, and then checks
 * three things together: what the deliverer showed, which identifiers remain pending, and the
 * instant the alarm was armed for. A restart builds a new center on the same folder, so the file
 * is the only thing that carries the set across. Some tests hand the center a background writer
 * driven by a manual executor, so a write reaches the disk only after flush and runAll.
 */
#include "services/desktop/DesktopNotificationCenter.hpp"

#include "PrayerCore/Reminders/NotificationError.hpp"
#include "PrayerCore/Reminders/NotificationScheduler.hpp"
#include "platform/storage/BackgroundWriter.hpp"
#include "platform/storage/StorageError.hpp"
#include "tests/services/desktop/notifications/NotificationTestSupport.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <exception>
#include <filesystem>
#include <sys/stat.h>
#include <memory>

namespace {

using namespace notification_test;
using platform::DesktopNotificationCenter;
using platform::NotificationPresentationOptions;
using PrayerCore::CalendarNotificationTrigger;
using PrayerCore::NotificationAuthorizationStatus;
using PrayerCore::NotificationError;
using PrayerCore::NotificationRequest;
using PrayerCore::TimeIntervalNotificationTrigger;

// Dereferences the calendar's result without a check, so callers must pass fields that form a real
// date.
Heliq::Date utc(int year, int month, int day, int hour, int minute, int second)
{
    return *platform::Calendar::gregorianGMT().date(Heliq::DateComponents{year, month, day, hour, minute, second});
}

// A one-shot request due at `instant`, its trigger built the way the scheduler builds reminder triggers.
NotificationRequest requestAt(const std::string& identifier, Heliq::Date instant, bool sound = true)
{
    CalendarNotificationTrigger trigger;
    // The instant is split into GMT Gregorian fields, so the trigger names one exact second; the
    // trigger's calendar is left at its default.
    trigger.dateComponents = *platform::Calendar::gregorianGMT().components(instant);
    return NotificationRequest{identifier, {"Fajr", "It is time for Fajr.", sound}, trigger};
}

// A one-shot interval trigger; the restart test shows the seconds count from the moment of the
// add.
NotificationRequest requestAfter(const std::string& identifier, double seconds)
{
    return NotificationRequest{identifier, {"Orvessa", "Your prayer reminders are ready.", true},
                               TimeIntervalNotificationTrigger{seconds, false}};
}

std::vector<std::string> identifiers(const std::vector<NotificationRequest>& requests)
{
    std::vector<std::string> result;
    for (const auto& request : requests)
        result.push_back(request.identifier);
    return result;
}

class DesktopNotificationCenterTest : public ::testing::Test {
protected:
    // Every test begins at this fixed UTC instant; offsets such as start + 600 are seconds after
    // it.
    const Heliq::Date start = utc(2025, 7, 1, 4, 0, 0);
    FakeClock clock{start};
    storage_test::TemporaryFolder temporary;
    // The folder sits two levels below the temporary path and does not exist at first; the first
    // test expects no file until something is added.
    std::filesystem::path folder = temporary.path() / "data" / "orvessa";
    std::filesystem::path file = folder / "pending-notifications.json";
    // Point into the deliverer and alarm owned by the current center; open() repoints them, so
    // they are only valid until the next restart.
    FakeDeliverer* deliverer = nullptr;
    FakeAlarm* alarm = nullptr;
    // Declared after clock and folder on purpose: members initialise in declaration order and
    // open() reads both.
    std::unique_ptr<DesktopNotificationCenter> center = open();

    // A center on the test's folder, as after a start of the application.
    std::unique_ptr<DesktopNotificationCenter> open()
    {
        auto newDeliverer = std::make_unique<FakeDeliverer>();
        auto newAlarm = std::make_unique<FakeAlarm>();
        // The raw pointers are taken before the unique_ptrs are moved into the center.
        deliverer = newDeliverer.get();
        alarm = newAlarm.get();
        return std::make_unique<DesktopNotificationCenter>(clock, folder, std::move(newDeliverer), std::move(newAlarm));
    }

    void restart()
    {
        // The old center is destroyed before the new one reads the same folder, as when the
        // application stops and starts again.
        center.reset();
        center = open();
    }

    // Compares identifiers only, in the order the center reports them.
    std::vector<std::string> pending() { return identifiers(run(center->pendingNotificationRequests())); }
    void add(NotificationRequest request) { run(center->add(std::move(request))); }
};

TEST_F(DesktopNotificationCenterTest, AddReplacesByIdentifierAndRemoveIgnoresUnknownOnes)
{
    EXPECT_TRUE(pending().empty());
    EXPECT_FALSE(alarm->armed);
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is written before there is something to keep";

    add(requestAt("orvessa.a", start + 600));
    add(requestAt("orvessa.b", start + 300));
    // Replacing orvessa.a keeps its place ahead of orvessa.b in the pending order, although its
    // instant moves from +600 to +900, after b's +300.
    auto replacement = requestAt("orvessa.a", start + 900);
    replacement.content.title = "Dhuhr";
    add(replacement);

    const auto requests = run(center->pendingNotificationRequests());
    ASSERT_EQ(identifiers(requests), (std::vector<std::string>{"orvessa.a", "orvessa.b"}));
    EXPECT_EQ(requests[0], replacement);
    EXPECT_EQ(alarm->armed, start + 300) << "the alarm waits for the earliest request";

    center->removePendingNotificationRequests({"orvessa.b", "orvessa.unknown"});
    EXPECT_EQ(pending(), std::vector<std::string>{"orvessa.a"});
    EXPECT_EQ(alarm->armed, start + 900);

    // The byte comparison shows that a removal matching nothing does not rewrite the file.
    const std::string before = storage_test::readBytes(file);
    center->removePendingNotificationRequests({"orvessa.unknown"});
    EXPECT_EQ(storage_test::readBytes(file), before);

    center->removePendingNotificationRequests({"orvessa.a"});
    EXPECT_TRUE(pending().empty());
    EXPECT_FALSE(alarm->armed);
}

TEST_F(DesktopNotificationCenterTest, PendingRequestsSurviveARestart)
{
    CalendarNotificationTrigger berlin;
    berlin.calendar = platform::Calendar::gregorian(*platform::TimeZone::named("Europe/Berlin"));
    berlin.dateComponents = Heliq::DateComponents{2025, 7, 1, 7, 30, 0};
    // A non-ASCII body and a silent sound flag both have to survive the round trip through the
    // file.
    const NotificationRequest zoned{"orvessa.zoned", {"Sunrise", "Ünïcode bödy", false}, berlin};
    add(zoned);
    add(requestAfter("test", 3));
    const auto before = run(center->pendingNotificationRequests());

    // After this advance the clock reads start + 1, yet the alarm below is expected at start + 3,
    // not start + 4.
    clock.advance(1);  // the interval counts from the add, not from the restart
    restart();

    // Whole requests are compared, so the Berlin calendar and the content come back from the file
    // as they were added.
    EXPECT_EQ(run(center->pendingNotificationRequests()), before);
    EXPECT_EQ(alarm->armed, start + 3);
    clock.advance(2);
    alarm->fire();
    EXPECT_EQ(deliverer->shownIdentifiers(), std::vector<std::string>{"test"});
    // With the interval request shown, the alarm moves on to the zoned one: 07:30 at UTC+2 is
    // 05:30 UTC, still after the clock's start + 3.
    EXPECT_EQ(alarm->armed, utc(2025, 7, 1, 5, 30, 0)) << "07:30 in Berlin in summer";
}

TEST_F(DesktopNotificationCenterTest, UnreadableFileIsKeptAsideAndReplacedOnlyByANewPlan)
{
    // The JSON stops mid-object, so the file cannot be parsed.
    const std::string garbage = "{\"version\": 1, \"requests\": [ {\"identifier\": 7";
    std::filesystem::create_directories(folder);
    storage_test::writeBytes(file, garbage);

    // Opening over the unreadable file gives an empty pending set rather than an error.
    restart();
    EXPECT_TRUE(pending().empty());
    center->recheck();
    center->removePendingNotificationRequests({"orvessa.a"});  // removes nothing, writes nothing
    restart();
    // Neither the recheck nor the removal touched the folder: the unreadable file is still the
    // only entry, byte for byte as written.
    EXPECT_EQ(storage_test::entries(folder), std::set<std::string>{"pending-notifications.json"});
    EXPECT_EQ(storage_test::readBytes(file), garbage);

    // The first real change moves the old bytes aside under the .unreadable name before writing
    // the new set.
    add(requestAt("orvessa.a", start + 60));
    EXPECT_EQ(storage_test::entries(folder),
              (std::set<std::string>{"pending-notifications.json", "pending-notifications.json.unreadable"}));
    EXPECT_EQ(storage_test::readBytes(folder / "pending-notifications.json.unreadable"), garbage);

    add(requestAt("orvessa.b", start + 60));
    EXPECT_EQ(storage_test::entries(folder).size(), 2u) << "kept aside once, not on every write";
    restart();
    // Both requests are read back, so the new file is readable although the unreadable copy stays
    // beside it.
    EXPECT_EQ(pending(), (std::vector<std::string>{"orvessa.a", "orvessa.b"}));
}

TEST_F(DesktopNotificationCenterTest, FailedWriteLeavesThePendingRequestsAsTheyWere)
{
    add(requestAt("orvessa.a", start + 60));
    // A folder where the file should be: the new file cannot be renamed into place.
    std::filesystem::remove(file);
    // With a directory at the file's path, every write now fails.
    std::filesystem::create_directory(file);

    try {
        add(requestAt("orvessa.b", start + 30));
        FAIL() << "add must fail";
    } catch (const NotificationError& error) {
        EXPECT_EQ(error.code(), NotificationError::notificationUnavailable);
    }
    // A removal needs a write too and fails the same way.
    EXPECT_THROW(center->removePendingNotificationRequests({"orvessa.a"}), NotificationError);
    EXPECT_EQ(pending(), std::vector<std::string>{"orvessa.a"});
    // The alarm stays at a's +60 instead of b's +30, so a refused add leaves the arming as it was.
    EXPECT_EQ(alarm->armed, start + 60);
}

// Written in the background, as in the application: a plan of several changes reaches the file as a
// whole, and a rewrite that failed there is reported by the next change instead of passing unseen.
TEST_F(DesktopNotificationCenterTest, RewritesInTheBackgroundKeepTheLastSetAndReportAFailureAtTheNextChange)
{
    platform::ManualExecutor executor;
    auto writer = std::make_shared<platform::BackgroundWriter>(executor);
    // The writer is a shared_ptr and is handed to a later center as well, so it outlives the
    // centers that use it.
    center = std::make_unique<DesktopNotificationCenter>(clock, folder, std::make_unique<FakeDeliverer>(),
                                                         std::make_unique<FakeAlarm>(), writer);
    add(requestAt("orvessa.a", start + 60));
    add(requestAt("orvessa.b", start + 120));
    center->removePendingNotificationRequests({"orvessa.a"});
    EXPECT_EQ(pending(), std::vector<std::string>{"orvessa.b"}) << "the pending set is current at once";
    // flush before restart so the queued rewrite reaches the file; restart uses open(), which
    // builds a center without the background writer.
    writer->flush();
    restart();
    EXPECT_EQ(pending(), std::vector<std::string>{"orvessa.b"});

    // A center with the writer again, since the restart above built one without it.
    center = std::make_unique<DesktopNotificationCenter>(clock, folder, std::make_unique<FakeDeliverer>(),
                                                         std::make_unique<FakeAlarm>(), writer);
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    // Accepted at once: the rewrite that will fail has only been queued.
    add(requestAt("orvessa.c", start + 30));
    writer->flush();
    // After flush and runAll the failed background write has run and its outcome is back with the
    // center.
    executor.runAll();
    EXPECT_EQ(pending(), (std::vector<std::string>{"orvessa.b", "orvessa.c"})) << "still shown this run";
    // The earlier background failure is reported by this next change, and orvessa.d is not added.
    EXPECT_THROW(add(requestAt("orvessa.d", start + 40)), NotificationError);
    EXPECT_EQ(pending(), (std::vector<std::string>{"orvessa.b", "orvessa.c"}));

    // With the path free again, this add writes b, c and d together, so c, whose own write failed,
    // reaches the file as well.
    std::filesystem::remove(file);
    add(requestAt("orvessa.d", start + 40));
    writer->flush();
    executor.runAll();
    restart();
    EXPECT_EQ(pending(), (std::vector<std::string>{"orvessa.b", "orvessa.c", "orvessa.d"}));
}

TEST_F(DesktopNotificationCenterTest, TriggersThatNameNoInstantAreRefused)
{
    CalendarNotificationTrigger repeating;
    repeating.dateComponents.hour = 5;
    repeating.repeats = true;
    CalendarNotificationTrigger impossible;
    impossible.dateComponents = Heliq::DateComponents{std::nullopt, 2, 30, 5, 0, 0};  // no 30 February
    const std::vector<std::pair<std::string, PrayerCore::NotificationTrigger>> cases = {
        {"zero interval", TimeIntervalNotificationTrigger{0.0, false}},
        {"negative interval", TimeIntervalNotificationTrigger{-3.0, false}},
        {"interval not a number", TimeIntervalNotificationTrigger{std::nan(""), false}},
        {"repeating interval", TimeIntervalNotificationTrigger{60.0, true}},
        {"repeating calendar", repeating},
        {"fields that never match", impossible},
    };
    // Each trigger either never resolves to an instant, resolves to one that is not in the future,
    // or repeats; all six are refused with the same code and nothing is left pending.
    for (const auto& [name, trigger] : cases) {
        SCOPED_TRACE(name);
        try {
            add(NotificationRequest{"orvessa.x", {"t", "b", true}, trigger});
            ADD_FAILURE() << "add must fail";
        } catch (const NotificationError& error) {
            EXPECT_EQ(error.code(), NotificationError::notificationUnavailable);
        }
        EXPECT_TRUE(pending().empty());
    }
}

TEST_F(DesktopNotificationCenterTest, PartialCalendarFieldsFireAtTheirNextMatch)
{
    // Only hour and minute are set; the clock reads 04:00, so the next 03:15 is on the following
    // day, which the expected value shows is matched in UTC.
    CalendarNotificationTrigger trigger;
    trigger.dateComponents.hour = 3;
    trigger.dateComponents.minute = 15;
    add(NotificationRequest{"orvessa.daily", {"t", "b", true}, trigger});
    EXPECT_EQ(alarm->armed, utc(2025, 7, 2, 3, 15, 0)) << "03:15 has passed today";
}

// The machine slept or the program was not running: what is found due is shown when it is at most five
// minutes late, dropped when older, and leaves the pending set either way.
TEST_F(DesktopNotificationCenterTest, DueRequestsAreShownOnceWhenRecentAndDroppedWhenStale)
{
    struct Case {
        const char* name;
        double late;  // seconds past the request's instant when the center looks
        bool shown;
    };
    const Case cases[] = {
        {"due now", 0, true},
        {"after a two-minute suspend", 120, true},
        {"at the limit", DesktopNotificationCenter::latenessLimit, true},
        {"just beyond the limit", DesktopNotificationCenter::latenessLimit + 1, false},
        {"an hour late", 3600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same instant on a fresh center; the previous case left the
        // file empty.
        clock.current = start;
        restart();
        add(requestAt("orvessa.fajr", start + 600));
        add(requestAt("orvessa.later", start + 7200));

        // For "after a two-minute suspend" the clock reads start + 720 when the alarm fires, 120
        // seconds past the +600 instant.
        clock.current = start + 600 + c.late;
        alarm->fire();

        EXPECT_EQ(deliverer->shown.size(), c.shown ? 1u : 0u);
        // Shown or dropped, orvessa.fajr has left the pending set and the alarm has moved on to
        // the +7200 request.
        EXPECT_EQ(pending(), std::vector<std::string>{"orvessa.later"});
        EXPECT_EQ(alarm->armed, start + 7200);

        center->recheck();
        // restart gives a fresh deliverer, so the check below counts only what the new center
        // shows after reading the file.
        restart();
        clock.current = start + 600 + c.late;
        center->recheck();
        EXPECT_TRUE(deliverer->shown.empty()) << "never shown again, not even after a restart";
        // Clearing the remaining request leaves the file empty for the next case, which restarts
        // on the same folder.
        center->removePendingNotificationRequests({"orvessa.later"});
    }
}

namespace {
// A Qt message handler is a plain function and cannot capture, so the test points this at its
// local vector and clears it before the vector goes out of scope.
std::vector<std::string>* loggedLines = nullptr;
void recordLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (loggedLines)
        loggedLines->push_back(message.toStdString());
}
} // namespace

// A stale reminder left out is routine: nothing reaches the log unless its category is switched on.
TEST_F(DesktopNotificationCenterTest, AStaleReminderLeftOutIsLoggedOnlyWhenAskedFor)
{
    std::vector<std::string> lines;
    loggedLines = &lines;
    // The previous handler is kept so it can be put back before the test ends.
    const QtMessageHandler previous = qInstallMessageHandler(recordLog);
    const auto dropStale = [&] {
        clock.current = start;
        restart();
        add(requestAt("orvessa.fajr", start + 600));
        // 3600 seconds past the +600 instant, far beyond the lateness limit, so the request is
        // dropped, not shown.
        clock.current = start + 600 + 3600;
        alarm->fire();
        EXPECT_TRUE(deliverer->shown.empty());
    };
    dropStale();
    // With the category's info level off by default, the dropped request logs nothing.
    EXPECT_EQ(lines, std::vector<std::string> {});

    QLoggingCategory::setFilterRules(QStringLiteral("orvessa.notifications.info=true"));
    dropStale();
    // The filter rules are reset before the handler is restored, so later tests log as before.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    loggedLines = nullptr;
    // Exactly one line, and only from the second run, when the info level was switched on.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines.front().find("orvessa.fajr"), std::string::npos);
}

// The alarm is not always the first to run once an instant has come: the application's tick may make a
// new plan at that very instant, or its wake handler before the alarm's turn. What came due is dealt with
// before anybody reads or changes the pending set, so a plan that no longer lists it cannot withdraw it.
TEST_F(DesktopNotificationCenterTest, WhatCameDueIsDealtWithBeforeThePendingSetIsReadOrChanged)
{
    const Heliq::Date fajr = start + 600;
    // Replaces the reminders with one that lists only Dhuhr, so the plan itself would withdraw
    // orvessa.fajr.
    const auto plan = [&] {
        const std::vector<PrayerCore::PrayerReminder> dhuhrOnly = {{"dhuhr", start + 7200, "Dhuhr", "b"}};
        run(PrayerCore::NotificationScheduler::replace(dhuhrOnly, true, *center, clock.now()));
    };
    struct Case {
        const char* name;
        double late;
        std::function<void()> touch;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"a new plan at its instant", 0, plan, true},
        {"a new plan at wake, three minutes late", 180, plan, true},
        {"a new plan at wake, stale", DesktopNotificationCenter::latenessLimit + 60, plan, false},
        {"a withdrawal at its instant", 0, [&] { center->removePendingNotificationRequests({"orvessa.fajr"}); }, true},
        {"a replacement at its instant", 0, [&] { add(requestAt("orvessa.fajr", fajr + 86400)); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.current = start;
        restart();
        add(requestAt("orvessa.fajr", fajr));
        // The alarm has not fired yet, so the touch below is the first call the center receives
        // after the instant.
        clock.current = fajr + c.late;
        c.touch();
        // Shown by the touch itself, before the alarm ever runs, unless the delay put it past the
        // lateness limit.
        EXPECT_EQ(deliverer->shownIdentifiers(), c.shown ? std::vector<std::string>{"orvessa.fajr"}
                                                         : std::vector<std::string>{});
        alarm->fire();
        // The count is unchanged after the alarm: the request was already dealt with.
        EXPECT_EQ(deliverer->shown.size(), c.shown ? 1u : 0u) << "the alarm finds nothing left to show";
    }
}

// Setting the clock back over a reminder that was shown brings it into the next plan again.
TEST_F(DesktopNotificationCenterTest, AShownRequestIsNotTakenAgainForTheSameInstant)
{
    add(requestAt("orvessa.asr", start + 600));
    clock.current = start + 600;
    alarm->fire();
    ASSERT_EQ(deliverer->shownIdentifiers(), std::vector<std::string>{"orvessa.asr"});

    // The clock now reads an hour before the shown instant, so orvessa.asr at +600 looks like a
    // future reminder again.
    clock.current = start + 600 - 3600;
    const std::vector<PrayerCore::PrayerReminder> plan = {
        {"asr", start + 600, "Asr", "b"},
        {"maghrib", start + 7200, "Maghrib", "b"},
    };
    run(PrayerCore::NotificationScheduler::replace(plan, true, *center, clock.now()));
    // orvessa.asr was shown for the +600 instant, so the new plan's request for that instant is
    // not taken again; only Maghrib is pending.
    EXPECT_EQ(pending(), std::vector<std::string>{"orvessa.maghrib"});

    add(requestAt("orvessa.asr", start + 660));  // the same prayer a minute later (the place moved) is new
    EXPECT_EQ(pending(), (std::vector<std::string>{"orvessa.maghrib", "orvessa.asr"}));
    clock.current = start + 660;
    alarm->fire();
    // The same identifier is shown a second time, for its new +660 instant.
    EXPECT_EQ(deliverer->shownIdentifiers(), (std::vector<std::string>{"orvessa.asr", "orvessa.asr"}));
}

// Every new plan adds all its requests again; those that did not change must not cost a synced write each.
TEST_F(DesktopNotificationCenterTest, AddingAnUnchangedRequestAgainWritesNothing)
{
    add(requestAt("orvessa.a", start + 60));
    std::filesystem::remove(file);
    // With a directory at the file's path, only a call that writes can fail here.
    std::filesystem::create_directory(file);  // any write now fails

    // Identical to the pending request, so nothing is written and the broken path goes unnoticed.
    EXPECT_NO_THROW(add(requestAt("orvessa.a", start + 60)));
    EXPECT_THROW(add(requestAt("orvessa.a", start + 120)), NotificationError);
    // Only the sound flag differs, yet that still counts as a change and needs a write.
    EXPECT_THROW(add(requestAt("orvessa.a", start + 60, false)), NotificationError);
    EXPECT_EQ(pending(), std::vector<std::string>{"orvessa.a"});
}

TEST_F(DesktopNotificationCenterTest, EarlyWakeShowsNothingAndWaitsAgain)
{
    add(requestAt("orvessa.fajr", start + 600));
    // The clock reads start + 10 when the alarm fires, long before the +600 instant.
    clock.advance(10);  // the clock was set: the alarm goes off before the instant
    alarm->fire();
    EXPECT_TRUE(deliverer->shown.empty());
    EXPECT_EQ(pending(), std::vector<std::string>{"orvessa.fajr"});
    // The alarm is armed again for the same instant.
    EXPECT_EQ(alarm->armed, start + 600);
}

TEST_F(DesktopNotificationCenterTest, SeveralDueRequestsAreShownInTheOrderOfTheirInstants)
{
    add(requestAt("orvessa.second", start + 120));
    add(requestAt("orvessa.first", start + 60));
    add(requestAfter("test", 90));
    // At start + 200 all three are due; the oldest, at +60, is 140 seconds late and still within
    // the limit.
    clock.advance(200);
    center->recheck();
    // Shown by instant (+60, +90, +120), not in the order they were added.
    EXPECT_EQ(deliverer->shownIdentifiers(), (std::vector<std::string>{"orvessa.first", "test", "orvessa.second"}));
    EXPECT_TRUE(pending().empty());
    EXPECT_FALSE(alarm->armed);
}

// Answers the center's question with fixed options, at once or when the test releases it.
class Delegate final : public platform::UserNotificationCenterDelegate {
public:
    void willPresentNotification(const NotificationRequest& request,
                                 std::function<void(NotificationPresentationOptions)> completion) override
    {
        // Records every request the center asks about, whether answered now or later.
        asked.push_back(request.identifier);
        if (answersLater)
            held.push_back(std::move(completion));
        else
            completion(options);
    }
    void notificationCenterDidFailToKeepRequests(const std::exception& failure) override
    {
        failures.push_back(failure.what());
        // rethrow_if_nested rethrows the failure's nested cause if it has one; a StorageError
        // cause gives its path, any other cause is ignored, and without a nested cause nothing is
        // thrown.
        try {
            std::rethrow_if_nested(failure);
        } catch (const platform::StorageError& cause) {
            failedFiles.push_back(cause.path());
        } catch (...) {
        }
    }

    // Stays none unless a test sets it, which leaves a due request unshown.
    NotificationPresentationOptions options = NotificationPresentationOptions::none;
    std::vector<std::string> failures;
    // The file of each failure's storage error, for the user's own words.
    std::vector<std::filesystem::path> failedFiles;
    bool answersLater = false;
    std::vector<std::string> asked;
    std::vector<std::function<void(NotificationPresentationOptions)>> held;
};

TEST_F(DesktopNotificationCenterTest, DelegateDecidesWhetherAndHowADueRequestIsShown)
{
    using O = NotificationPresentationOptions;
    struct Case {
        const char* name;
        O options;
        bool requestSound;
        std::optional<bool> shownWithSound;  // none: not shown
    };
    // Shown only when banner or list is among the options, with sound only when both the options
    // and the request allow it: for "banner only: silent" the request asks for sound, but the
    // options lack it, so it is shown quietly.
    const Case cases[] = {
        {"banner, list and sound", O::banner | O::list | O::sound, true, true},
        {"banner only: silent", O::banner, true, false},
        {"list and sound", O::list | O::sound, true, true},
        {"a silent request stays silent", O::banner | O::sound, false, false},
        {"sound without banner or list", O::sound, true, std::nullopt},
        {"nothing", O::none, true, std::nullopt},
        {"badge only", O::badge, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        Delegate delegate;
        delegate.options = c.options;
        center->setDelegate(&delegate);
        add(requestAt("orvessa.fajr", start + 60, c.requestSound));
        clock.current = start + 60;
        alarm->fire();
        // Put back to start so that the next case's request at start + 60 is in the future again.
        clock.current = start;

        EXPECT_EQ(delegate.asked, std::vector<std::string>{"orvessa.fajr"});
        ASSERT_EQ(deliverer->shown.size(), c.shownWithSound ? 1u : 0u);
        if (c.shownWithSound) {
            EXPECT_EQ(deliverer->shown[0].withSound, *c.shownWithSound);
        }
        // Once the delegate has answered, the request leaves the pending set whether or not it was
        // shown.
        EXPECT_TRUE(pending().empty());
    }
}

TEST_F(DesktopNotificationCenterTest, WithoutDelegateARequestIsShownAsItAsks)
{
    add(requestAt("orvessa.loud", start + 60, true));
    add(requestAt("orvessa.quiet", start + 60, false));
    clock.advance(60);
    alarm->fire();
    ASSERT_EQ(deliverer->shown.size(), 2u);
    EXPECT_TRUE(deliverer->shown[0].withSound);
    // Without a delegate each request's own sound flag decides.
    EXPECT_FALSE(deliverer->shown[1].withSound);
}

TEST_F(DesktopNotificationCenterTest, ALateAnswerOfTheDelegateStillShowsAndOneAfterTheCenterIsGoneDoesNothing)
{
    Delegate delegate;
    delegate.answersLater = true;
    center->setDelegate(&delegate);
    add(requestAt("orvessa.a", start + 60));
    clock.advance(60);
    alarm->fire();
    ASSERT_EQ(delegate.held.size(), 1u);
    EXPECT_TRUE(deliverer->shown.empty());
    // The held answer, given late, still shows the request.
    delegate.held[0](NotificationPresentationOptions::banner);
    EXPECT_EQ(deliverer->shownIdentifiers(), std::vector<std::string>{"orvessa.a"});

    add(requestAt("orvessa.b", start + 120));
    clock.advance(60);
    alarm->fire();
    ASSERT_EQ(delegate.held.size(), 2u);
    // The second answer is still held when the center is destroyed; calling it afterwards must
    // neither show anything nor crash.
    center.reset();
    delegate.held[1](NotificationPresentationOptions::banner);  // must not touch the destroyed center
}

TEST_F(DesktopNotificationCenterTest, AuthorisationFollowsWhetherTheServiceAnswers)
{
    // The authorisation answers follow only whether the fake deliverer's service answers.
    deliverer->answers = true;
    EXPECT_EQ(run(center->currentAuthorizationStatus()), NotificationAuthorizationStatus::authorized);
    EXPECT_TRUE(run(center->requestAuthorization(PrayerCore::NotificationAuthorizationOptions::alert)));
    EXPECT_TRUE(run(PrayerCore::NotificationScheduler::requestAccess(*center)));

    deliverer->answers = false;
    EXPECT_EQ(run(center->currentAuthorizationStatus()), NotificationAuthorizationStatus::denied);
    EXPECT_FALSE(run(center->requestAuthorization(PrayerCore::NotificationAuthorizationOptions::alert)));
    EXPECT_FALSE(run(PrayerCore::NotificationScheduler::requestAccess(*center)));
}

TEST_F(DesktopNotificationCenterTest, SchedulerReplacesItsRemindersInTheCenter)
{
    add(requestAt("orvessa.stale", start + 60));
    add(requestAfter("test", 3));
    const std::vector<PrayerCore::PrayerReminder> reminders = {
        {"past", start - 60, "Fajr", "b"},
        {"dhuhr", start + 3600.7, "Dhuhr", "b"},
        {"asr", start + 7200, "Asr", "b"},
    };
    // 2 counts the requests added: the reminder at start - 60 is already past and left out.
    EXPECT_EQ(run(PrayerCore::NotificationScheduler::replace(reminders, false, *center, clock.now())), 2);
    // orvessa.stale is withdrawn, the "test" request, which is not one of the scheduler's
    // reminders, stays in its place, and the new reminders follow in their order.
    EXPECT_EQ(pending(), (std::vector<std::string>{"test", "orvessa.dhuhr", "orvessa.asr"}));
    restart();
    EXPECT_EQ(alarm->armed, start + 3) << "the test notification comes first";
    clock.advance(3600);
    alarm->fire();
    // At start + 3600 the test request at +3 is 3597 seconds late and dropped, while Dhuhr, at
    // +3600.7, is shown: its calendar trigger keeps whole seconds.
    EXPECT_EQ(deliverer->shownIdentifiers(), std::vector<std::string>{"orvessa.dhuhr"})
        << "the test is an hour stale by now; Dhuhr is due to the second";
}

// In the application the file is written in the background, after the change was answered. The first
// write that fails is told to the delegate at once, in the words a refused change carries, and the next
// change writes the whole set again rather than being refused as well.
TEST_F(DesktopNotificationCenterTest, AFailedBackgroundWriteIsToldToTheDelegateAtOnce)
{
    platform::ManualExecutor executor;
    auto writer = std::make_shared<platform::BackgroundWriter>(executor);
    center = std::make_unique<DesktopNotificationCenter>(clock, folder, std::make_unique<FakeDeliverer>(),
                                                         std::make_unique<FakeAlarm>(), writer);
    Delegate delegate;
    center->setDelegate(&delegate);
    std::filesystem::create_directories(folder);
    // A named pipe where the file belongs: the background write refuses to read it or to replace
    // it.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);

    add(requestAt("orvessa.a", start + 60));
    writer->flush();
    executor.runAll();
    // The delegate's text joins the center's own words to those of the storage error, which names
    // the file.
    EXPECT_EQ(delegate.failures,
              std::vector<std::string>{"Could not keep the pending notifications: Could not read " + file.string() +
                                       " before replacing it: it is not a regular file. It was left as it is."});
    EXPECT_EQ(delegate.failedFiles, std::vector<std::filesystem::path>{file});
    EXPECT_TRUE(std::filesystem::is_fifo(file)) << "the pipe is not replaced by an ordinary file";

    std::filesystem::remove(file);
    add(requestAt("orvessa.b", start + 120));
    writer->flush();
    executor.runAll();
    // Still one failure: after the pipe is gone, the next write succeeds and carries both a and b.
    EXPECT_EQ(delegate.failures.size(), 1u);
    // Detached before the center is destroyed, so nothing after this line can reach the local
    // delegate.
    center->setDelegate(nullptr);
    restart();
    EXPECT_EQ(pending(), (std::vector<std::string>{"orvessa.a", "orvessa.b"}));
}

} // namespace
