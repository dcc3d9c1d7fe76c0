/*
 * Checks how the application store keeps the notification center's pending reminders in step with
 * its preferences and reports each outcome: queued counts, serialized replacements, capacity and
 * storage errors, permission prompts when reminders are switched on, the test notification,
 * foreground presentation, opening notification settings and launch at login. Most tests use the
 * harness's fake center, whose flags make adds fail, answers arrive late or permission be granted
 * or refused; one case swaps in a real desktop center backed by a folder on disk. The fixture
 * stores manual preferences with reminders on before each store is made, so a store's first
 * refresh queues reminders.
 */
#include "tests/app/state/AppStoreFakes.hpp"

#include "PrayerCore/Records/PrayerError.hpp"
#include "PrayerCore/Reminders/NotificationScheduler.hpp"
#include "PrayerCore/Reminders/NotificationError.hpp"
#include "PrayerCore/Reminders/ReminderPlanner.hpp"
#include "services/desktop/DesktopNotificationCenter.hpp"
#include "tests/services/desktop/notifications/NotificationTestSupport.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>

using namespace AppStoreTesting;

namespace {

// Expected whenever permission is refused or denied, both as the test-notification line and
// elsewhere.
const char* const blocked =
    "Notifications are blocked. Open System Settings → Notifications → Orvessa, enable Allow Notifications, then try again.";

class AppStoreNotifications : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        AppPreferences preferences = manualPreferences();
        preferences.notificationsEnabled = true;
        harness.storePreferences(preferences);
    }
    // Counts only pending requests whose identifier starts with the scheduler's prefix (rfind at
    // position 0 is a prefix test), so requests added by anything else are not counted.
    std::size_t ours() const
    {
        std::size_t count = 0;
        for (const auto& request : harness.notifications.center.pending) {
            count += request.identifier.rfind(NotificationScheduler::prefix, 0) == 0;
        }
        return count;
    }
    StoreHarness harness;
};

} // namespace

TEST_F(AppStoreNotifications, ARefreshQueuesThePlannedReminders)
{
    auto store = harness.makeStore();
    harness.settle();
    // Plans the reminders independently from the same time, place and preferences, so the queued
    // count can be checked against it.
    const auto planned = ReminderPlanner::reminders(store->now(), manualJakarta(), store->preferences(), std::nullopt);
    ASSERT_FALSE(planned.empty());
    EXPECT_EQ(ours(), planned.size());
    // The count travels as the message's number; the key itself is a plural key, not finished
    // text.
    EXPECT_EQ(store->reminderMessage(), AppMessage("queued.reminders", {}, static_cast<std::int64_t>(planned.size())));
    EXPECT_EQ(store->notificationMessage().key, "Allowed by macOS");
}

TEST_F(AppStoreNotifications, TwoRefreshesInARowReachTheCenterOneAfterTheOther)
{
    auto store = harness.makeStore();
    harness.settle();
    // Holding the center's answers makes the first replacement still be in flight when the second
    // starts.
    harness.notifications.center.answersLate = true;
    int reminderMessages = 0;
    // Counts only changes of the reminder message, starting from its value at connect time, since
    // changed also fires for other state.
    QObject::connect(store.get(), &AppStore::changed, [&, last = store->reminderMessage()]() mutable {
        if (store->reminderMessage() != last) {
            ++reminderMessages;
            last = store->reminderMessage();
        }
    });
    store->setError(std::nullopt);
    store->refresh();
    harness.executor.runAll();
    const std::size_t readsAfterFirst = harness.notifications.center.pendingReads;

    // Reminders off: the second list is empty and withdraws everything.
    AppPreferences off = store->preferences();
    off.notificationsEnabled = false;
    store->setPreferences(off);
    store->savePreferences();
    harness.executor.runAll();
    // No new read of the pending list means the second replacement has not reached the center yet.
    EXPECT_EQ(harness.notifications.center.pendingReads, readsAfterFirst)
        << "the second replacement waits for the first to give up";

    harness.settle();
    EXPECT_EQ(ours(), 0u);
    EXPECT_EQ(store->reminderMessage().key, "Reminders are off.");
    // A single message change shows the first replacement's outcome was never reported, only the
    // final one.
    EXPECT_EQ(reminderMessages, 1) << "only the last replacement of the burst reports";
}

TEST_F(AppStoreNotifications, OutcomesOfAReplacement)
{
    {
        auto store = harness.makeStore();
        harness.settle();
        // Exactly one reminder: the plural message with the count 1.
        store->scheduleReminders({PrayerReminder {"one", store->now() + 600, "t", "b"}});
        harness.settle();
        EXPECT_EQ(store->reminderMessage(), AppMessage("queued.reminders", {}, 1));
        store->scheduleReminders({});
        harness.settle();
        EXPECT_EQ(store->reminderMessage().key, "No upcoming reminders selected.");
    }
    {
        StoreHarness h;
        // With failingAdd set to 0 the fake's add fails, as the expected "add failed" text shows;
        // both the status line and the store error report it.
        h.notifications.center.failingAdd = 0;
        AppPreferences preferences = manualPreferences();
        preferences.notificationsEnabled = true;
        h.storePreferences(preferences);
        auto store = h.makeStore();
        h.settle();
        EXPECT_EQ(store->reminderMessage().key, "Reminder update failed. Previous reminders may still be queued.");
        EXPECT_EQ(store->error(), "Could not schedule reminders: add failed");
    }
}

TEST_F(AppStoreNotifications, TooManyForeignRequestsReportTheCapacity)
{
    // Sixty requests under other identifiers take up the room the scheduler needs, so the refresh
    // fails with the capacity error.
    for (int i = 0; i < 60; ++i) {
        harness.notifications.center.pending.push_back(
            NotificationRequest {"other." + std::to_string(i), {}, TimeIntervalNotificationTrigger {60}});
    }
    auto store = harness.makeStore();
    harness.settle();
    ASSERT_TRUE(store->error());
    // The expected text is the capacity error's message run through the English text table, after
    // the common prefix.
    EXPECT_EQ(*store->error(), "Could not schedule reminders: "
                                   + AppLanguage::english().text(PrayerError(PrayerError::notificationCapacity).what()));
}

TEST_F(AppStoreNotifications, SwitchingRemindersOn)
{
    struct Case {
        const char* name;
        bool grants;
        bool throws;
        bool enabled;
        std::string testMessage;
    };
    // Only a grant switches reminders on and saves that; a refusal shows the blocked advice and a
    // failed request shows the thrown message as the test line.
    const std::vector<Case> cases {
        {"granted", true, false, true, ""},
        {"refused", false, false, false, blocked},
        {"request failed", true, true, false, "request failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness h;
        h.storePreferences(manualPreferences());
        h.notifications.center.status = NotificationAuthorizationStatus::notDetermined;
        h.notifications.center.grants = c.grants;
        if (c.throws) {
            h.notifications.center.requestError = std::make_exception_ptr(std::runtime_error("request failed"));
        }
        auto store = h.makeStore();
        h.settle();
        // setNotificationsEnabled is a coroutine-style task, so it must be spawned on the executor
        // and settled to finish.
        platform::spawn(h.executor, store->setNotificationsEnabled(true));
        h.settle();
        EXPECT_EQ(store->preferences().notificationsEnabled, c.enabled);
        EXPECT_EQ(SharedData::loadPreferences(h.standard())->notificationsEnabled, c.enabled);
        EXPECT_EQ(store->notificationTestMessage().key, c.testMessage);
        // The status line is expected to keep its earlier text in every case.
        EXPECT_EQ(store->notificationMessage().key, "Permission not requested");
    }
}

TEST_F(AppStoreNotifications, SwitchingOnWithUnreadableSettingsStoresNothingButReadsThePermission)
{
    // Stores bytes under the preferences key that cannot be read as preferences.
    harness.standard().set(SharedData::preferencesKey, platform::PropertyListValue::data(std::string_view("x")));
    auto store = harness.makeStore();
    harness.settle();
    const int reads = harness.notifications.statusReads;
    const int reloads = harness.widgets.reloads;
    platform::spawn(harness.executor, store->setNotificationsEnabled(true));
    harness.settle();
    EXPECT_TRUE(store->preferences().notificationsEnabled);
    // The unreadable stored value is left byte for byte and no widget reload happens, while the
    // in-memory preferences still switch on.
    EXPECT_EQ(harness.standard().data(SharedData::preferencesKey), platform::PropertyListData {'x'});
    EXPECT_EQ(harness.widgets.reloads, reloads);
    // One read to decide whether to ask, one for the status line afterwards.
    EXPECT_EQ(harness.notifications.statusReads, reads + 2);
}

TEST_F(AppStoreNotifications, TheTestButtonPressedTwiceSendsOneNotification)
{
    auto store = harness.makeStore();
    harness.settle();
    // Late answers keep the first send in flight, so the second press arrives while a test is
    // running.
    harness.notifications.center.answersLate = true;
    platform::spawn(harness.executor, store->sendTestNotification());
    platform::spawn(harness.executor, store->sendTestNotification());
    harness.executor.runAll();
    EXPECT_TRUE(store->testingNotification());
    harness.settle();
    EXPECT_FALSE(store->testingNotification());
    // Only one add with the identifier "test" reaches the center despite two presses.
    EXPECT_EQ(std::count(harness.notifications.center.addedIdentifiers.begin(),
                         harness.notifications.center.addedIdentifiers.end(), "test"),
              1);
    EXPECT_EQ(store->notificationTestMessage().key, "Test queued. It should appear in 3 seconds; Focus may silence it.");
}

TEST_F(AppStoreNotifications, TestOutcomes)
{
    {
        StoreHarness h;
        // With notifications denied the test is not sent and both status lines show the blocked
        // state.
        h.notifications.center.status = NotificationAuthorizationStatus::denied;
        auto store = h.makeStore();
        h.settle();
        platform::spawn(h.executor, store->sendTestNotification());
        h.settle();
        EXPECT_EQ(store->notificationTestMessage().key, blocked);
        EXPECT_EQ(store->notificationMessage().key, "Blocked in System Settings");
    }
    {
        StoreHarness h;
        h.notifications.center.failingAdd = 0;
        auto store = h.makeStore();
        h.settle();
        platform::spawn(h.executor, store->sendTestNotification());
        h.settle();
        EXPECT_EQ(store->notificationTestMessage(), AppMessage("Test failed: {error}", {{"error", "add failed"}}));
        // A failed add clears the testing flag, so the button is usable again.
        EXPECT_FALSE(store->testingNotification());
    }
}

TEST_F(AppStoreNotifications, RemindersShowAndSoundWhileTheApplicationIsInFront)
{
    auto store = harness.makeStore();
    // Making the store installs it as the notification delegate.
    ASSERT_NE(harness.notifications.delegate, nullptr);
    unsigned answer = 0;
    harness.notifications.delegate->willPresentNotification(
        NotificationRequest {}, [&](platform::NotificationPresentationOptions o) { answer = static_cast<unsigned>(o); });
    // The options passed back are compared as a raw number.
    EXPECT_EQ(answer, 26u);
    store.reset();
    // Destroying the store removes the delegate again.
    EXPECT_EQ(harness.notifications.delegate, nullptr);
}

// A replacement the center answered but could not keep on disk afterwards is told like a failed one.
TEST_F(AppStoreNotifications, RemindersTheCenterCouldNotKeepAreToldLikeAFailedReplacement)
{
    auto store = harness.makeStore();
    ASSERT_NE(harness.notifications.delegate, nullptr);
    harness.notifications.delegate->notificationCenterDidFailToKeepRequests(NotificationError(
        NotificationError::notificationUnavailable, "Could not keep the pending notifications: disk full"));
    // reminderText is the rendered form of the same status the other tests check by key.
    EXPECT_EQ(store->reminderText(), "Reminder update failed. Previous reminders may still be queued.");
    EXPECT_EQ(store->error(), "Could not schedule reminders: Could not keep the pending notifications: disk full");
}

// Reminders kept in a file that cannot be written: the alert says so wholly in the user's language, the
// file and the system's reason included, whether the file is written at once or in the background (as in
// the application, where the failure comes after the change was answered), and so does a test
// notification that could not be kept.
TEST_F(AppStoreNotifications, AnUnwritableRemindersFileIsToldWhollyInTheUsersLanguage)
{
    const struct {
        const char* name;
        AppLanguage language;
        bool inBackground;
        const char* alert;     // {file}: the pending file
        const char* testLine;  // the test notification's line; none when the add is answered before the write
    } cases[] = {
        {"English", AppLanguage::english(), false,
         "Could not schedule reminders: Could not read {file}: It is a folder, not a file. It was left as it is.",
         "Test failed: Could not read {file}: It is a folder, not a file. It was left as it is."},
        {"Indonesian", AppLanguage::indonesian(), false,
         "Gagal menjadwalkan pengingat: Tidak dapat membaca {file}: Itu folder, bukan berkas. Berkas itu dibiarkan apa "
         "adanya.",
         "Notifikasi uji gagal: Tidak dapat membaca {file}: Itu folder, bukan berkas. Berkas itu dibiarkan apa adanya."},
        {"Indonesian, written in the background", AppLanguage::indonesian(), true,
         "Gagal menjadwalkan pengingat: Tidak dapat membaca {file}: Itu folder, bukan berkas. Berkas itu dibiarkan apa "
         "adanya.",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness h;
        AppPreferences preferences = manualPreferences();
        preferences.notificationsEnabled = true;
        preferences.language = c.language;
        h.storePreferences(preferences);
        // The center's folder sits inside the harness's folder.
        const std::filesystem::path folder = h.folder.path() / "orvessa";
        const std::filesystem::path file = folder / "pending-notifications.json";
        // Makes the pending file's path a directory, so reading it fails with the
        // folder-not-a-file reason.
        std::filesystem::create_directories(file);
        // Only the background case gets a writer on the harness executor; otherwise the center
        // writes at once.
        const auto writer = c.inBackground ? std::make_shared<platform::BackgroundWriter>(h.executor) : nullptr;
        platform::DesktopNotificationCenter center(h.clock, folder, std::make_unique<notification_test::FakeDeliverer>(),
                                                  std::make_unique<notification_test::FakeAlarm>(), writer);
        // The store uses this real center instead of the fake one; the center lives on the stack,
        // so the store must be destroyed before the loop iteration ends.
        h.notificationCenter = &center;
        auto store = h.makeStore();
        h.settle();
        if (writer) {
            // Flushing runs the background write, whose failure reaches the store only after
            // settling again.
            writer->flush();
            h.settle();
        }
        // Puts the real file path into the expected text, since it varies per run.
        auto withFile = [&](const char* text) {
            QString filled = QString::fromUtf8(text);
            return filled.replace("{file}", QString::fromStdString(file.string())).toStdString();
        };
        EXPECT_EQ(store->error(), withFile(c.alert));
        EXPECT_EQ(store->reminderMessage().key, "Reminder update failed. Previous reminders may still be queued.");
        // The background case has no test line, because its add is answered before the write
        // fails.
        if (c.testLine) {
            platform::spawn(h.executor, store->sendTestNotification());
            h.settle();
            EXPECT_EQ(store->notificationTestText(), withFile(c.testLine));
        }
        // Releases the store while the center it points to still exists.
        store.reset();
    }
}

TEST_F(AppStoreNotifications, NotificationSettingsFallBackToTheSystemSettings)
{
    auto store = harness.makeStore();
    store->openNotificationSettings();
    // The notification settings program opens directly when available.
    EXPECT_EQ(harness.workspace.opened, std::vector<std::string> {"notifications"});
    harness.workspace.notificationSettingsOpen = false;
    store->openNotificationSettings();
    // When it cannot open, the store tries it again and then falls back to the general settings
    // program.
    EXPECT_EQ(harness.workspace.opened, (std::vector<std::string> {"notifications", "notifications", "system"}));
    const std::string status = store->notificationText();

    // Neither program exists: the status line says so instead of nothing happening.
    harness.workspace.systemSettingsOpen = false;
    store->openNotificationSettings();
    EXPECT_EQ(store->notificationText(), "No notification settings program was found.");
    // The status line changes so the user sees that nothing opened.
    EXPECT_NE(status, store->notificationText());
}

TEST_F(AppStoreNotifications, LaunchAtLogin)
{
    const std::string approve = "Approve launch at login in System Settings → General → Login Items.";
    auto store = harness.makeStore();
    EXPECT_FALSE(store->loginEnabled());

    store->setLaunchAtLogin(true);
    EXPECT_TRUE(store->loginEnabled());
    EXPECT_FALSE(store->error());

    store->setLaunchAtLogin(false);
    EXPECT_FALSE(store->loginEnabled());
    // Only registering can need approval, so switching off leaves no error.
    EXPECT_FALSE(store->error()) << "unregistering never asks for approval";

    // A registration that ends awaiting approval leaves launch at login off and tells the user
    // where to approve it.
    harness.loginItem.afterRegister = platform::LoginItemStatus::requiresApproval;
    store->setLaunchAtLogin(true);
    EXPECT_FALSE(store->loginEnabled());
    EXPECT_EQ(store->error(), approve);

    harness.loginItem.current = platform::LoginItemStatus::enabled;
    store->setError(std::nullopt);
    harness.loginItem.fails = true;
    // A failed removal reports an error and keeps the status the login item had.
    store->setLaunchAtLogin(false);
    EXPECT_EQ(store->error(), "The login item could not be removed.");
    EXPECT_FALSE(store->loginEnabled()) << "unchanged by a failed call";

    // An autostart folder that cannot be made is told in the user's language, its path and reason too.
    AppPreferences indonesian = store->preferences();
    indonesian.language = AppLanguage::indonesian();
    store->setPreferences(indonesian);
    harness.loginItem.current = platform::LoginItemStatus::notRegistered;
    // A folder creation failure with EACCES, expected to be told in Indonesian with its path and
    // the system's reason.
    harness.loginItem.storageFailure =
        platform::StorageError(platform::StorageError::Action::createFolder, "/home/user/.config/autostart", EACCES);
    store->setLaunchAtLogin(true);
    EXPECT_EQ(store->error(), "Tidak dapat membuat folder /home/user/.config/autostart: Akses ditolak.");
    EXPECT_FALSE(store->loginEnabled());

    StoreHarness enabled;
    enabled.loginItem.current = platform::LoginItemStatus::enabled;
    // A fresh store reads an already enabled login item as on.
    EXPECT_TRUE(enabled.makeStore()->loginEnabled());
}
