// Reminders, the notification permission, the test notification and the login item.
#include "app/state/AppStore.hpp"

#include "PrayerCore/Localization/ErrorText.hpp"
#include "PrayerCore/Reminders/NotificationScheduler.hpp"
#include "platform/tasks/Cancellation.hpp"

#include <exception>

namespace Orvessa {

using namespace PrayerCore;

namespace {

// Shown both when enabling notifications is refused and when a test notification comes back as not
// queued.
constexpr const char* blockedText =
    "Notifications are blocked. Open System Settings → Notifications → Orvessa, enable Allow Notifications, then try again.";

// The store a task works for, or null once it is gone.
AppStore* lock(const std::weak_ptr<AppStore*>& weak)
{
    // The raw pointer is valid only until the next suspension, so callers lock again after every
    // co_await.
    const auto alive = weak.lock();
    return alive ? *alive : nullptr;
}

} // namespace

// Called by refresh with the planned reminders, and with an empty list when there is no place or a
// refresh fails. Preference values are captured now, not when the task runs.
void AppStore::scheduleReminders(std::vector<PrayerReminder> reminders)
{
    // The earlier handle is cancelled but still passed on, so the new task can wait for it to
    // finish first.
    std::optional<platform::TaskHandle<void>> previous = notificationTask_;
    if (previous) {
        previous->cancel();
    }
    notificationTask_ = platform::spawn(
        services_.executor,
        replaceReminders(alive_, std::move(previous), std::move(reminders), preferences_.notificationSound,
                         preferences_.notificationsEnabled, effectivePlace().has_value()));
}

platform::Task<void> AppStore::replaceReminders(std::weak_ptr<AppStore*> weak,
                                                std::optional<platform::TaskHandle<void>> previous,
                                                std::vector<PrayerReminder> reminders, bool sound,
                                                bool notificationsEnabled, bool hasPlace)
{
    // Replacements reach the center one at a time, in the order they were started.
    if (previous) {
        try {
            // Its outcome, including its own cancellation, is swallowed; only the ordering matters
            // here.
            co_await *previous;
        } catch (...) {
            // How the previous replacement ended is its own business.
        }
    }
    AppStore* store = lock(weak);
    // Cancelled means a newer scheduleReminders has replaced this task and will do the work
    // itself.
    if (!store || platform::isCancelled()) {
        co_return;
    }
    platform::UserNotificationCenter& center = store->services_.notificationCenter;
    const Heliq::Date now = store->services_.clock.now();

    std::int64_t scheduled = 0;
    std::exception_ptr failure;
    try {
        scheduled = co_await NotificationScheduler::replace(std::move(reminders), sound, center, now);
    } catch (const platform::CancellationError&) {
        co_return;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }

    store = lock(weak);
    if (!store || platform::isCancelled()) {
        co_return;
    }
    if (failure) {
        try {
            // Rethrown only to get a std::exception reference for reminderUpdateFailed.
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            store->reminderUpdateFailed(error);
        }
        co_return;
    }
    // The checks run in order: notifications off wins over a missing place, which wins over the
    // count. Example: with notifications on, a place and 3 reminders, the plural key
    // "queued.reminders" is shown with count 3.
    if (!notificationsEnabled) {
        store->publish(store->reminderMessage_, AppMessage {"Reminders are off."});
    } else if (!hasPlace) {
        store->publish(store->reminderMessage_, AppMessage {"Choose a location to schedule reminders."});
    } else if (scheduled == 0) {
        store->publish(store->reminderMessage_, AppMessage {"No upcoming reminders selected."});
    } else {
        store->publish(store->reminderMessage_, AppMessage {"queued.reminders", {}, scheduled});
    }
    co_await store->refreshNotificationStatus();
}

platform::Task<void> AppStore::refreshNotificationStatus()
{
    // Wrappers pass the weak pointer and the center, so the coroutine body never holds this across
    // a suspension.
    return refreshNotificationStatusBody(alive_, services_.notificationCenter);
}

platform::Task<void> AppStore::refreshNotificationStatusBody(std::weak_ptr<AppStore*> weak,
                                                             platform::UserNotificationCenter& center)
{
    const NotificationAuthorizationStatus status = co_await center.currentAuthorizationStatus();
    AppStore* store = lock(weak);
    // Unlike replaceReminders, this body does not check for cancellation, only whether the store
    // still exists.
    if (!store) {
        co_return;
    }
    const char* key = "Unavailable";
    // Raw status values 0 through 4 map to the three texts; any other value keeps "Unavailable".
    switch (static_cast<int>(status)) {
    case 0: key = "Permission not requested"; break;
    case 1: key = "Blocked in System Settings"; break;
    case 2:
    case 3:
    case 4: key = "Allowed by macOS"; break;
    default: break;
    }
    store->publish(store->notificationMessage_, AppMessage {key});
}

platform::Task<void> AppStore::setNotificationsEnabled(bool enabled)
{
    return setNotificationsEnabledBody(alive_, services_.notificationCenter, enabled);
}

platform::Task<void> AppStore::setNotificationsEnabledBody(std::weak_ptr<AppStore*> weak,
                                                           platform::UserNotificationCenter& center, bool enabled)
{
    // When enabling, exactly one of these is filled; when disabling, neither is, and no access
    // request is made.
    std::optional<bool> allowed;
    std::optional<std::string> failure;
    if (enabled) {
        try {
            allowed = co_await NotificationScheduler::requestAccess(center);
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    AppStore* store = lock(weak);
    if (!store) {
        co_return;
    }
    // A copy is changed, then published whole and saved, so observers see a single preference
    // change.
    AppPreferences preferences = store->preferences_;
    if (!enabled) {
        preferences.notificationsEnabled = false;
    } else if (allowed) {
        preferences.notificationsEnabled = *allowed;
        // Access refused: the preference ends up off and the user is told where to allow
        // notifications.
        if (!*allowed) {
            store->publish(store->notificationTestMessage_, AppMessage {blockedText});
        }
    } else {
        // The request threw, so its error text is shown and notifications stay off.
        store->publish(store->notificationTestMessage_, AppMessage {failure.value_or("")});
        preferences.notificationsEnabled = false;
    }
    store->publish(store->preferences_, std::move(preferences));
    store->savePreferences();
    co_await store->refreshNotificationStatus();
}

platform::Task<void> AppStore::sendTestNotification()
{
    return sendTestNotificationBody(alive_, services_.notificationCenter);
}

platform::Task<void> AppStore::sendTestNotificationBody(std::weak_ptr<AppStore*> weak,
                                                        platform::UserNotificationCenter& center)
{
    AppStore* store = lock(weak);
    // testingNotification_ guards against overlapping tests; every path that finds the store still
    // alive clears it again.
    if (!store || store->testingNotification_) {
        co_return;
    }
    store->publish(store->testingNotification_, true);
    // Read before the await, because the store may be gone when sendTest returns.
    const bool sound = store->preferences_.notificationSound;
    const AppLanguage language = store->preferences_.language;

    std::optional<TestNotificationResult> result;
    std::optional<std::string> failure;
    try {
        result = co_await NotificationScheduler::sendTest(sound, language, center);
    } catch (const std::exception& error) {
        failure = errorText(error, language);
    }
    store = lock(weak);
    if (!store) {
        co_return;
    }
    if (failure) {
        store->publish(store->notificationTestMessage_, AppMessage {"Test failed: {error}", {{"error", *failure}}});
        // The flag is cleared here because this path returns before the status refresh below.
        store->publish(store->testingNotification_, false);
        co_return;
    }
    // Any result other than queued is treated as blocked.
    store->publish(store->notificationTestMessage_,
                   AppMessage {*result == TestNotificationResult::queued
                                   ? "Test queued. It should appear in 3 seconds; Focus may silence it."
                                   : blockedText});
    co_await store->refreshNotificationStatus();
    // Locked again, because refreshNotificationStatus suspends and the store may have gone
    // meanwhile.
    store = lock(weak);
    if (store) {
        store->publish(store->testingNotification_, false);
    }
}

void AppStore::reminderUpdateFailed(const std::exception& failure)
{
    // Sets a lasting message and also raises an alert through tell, with the error translated into
    // the chosen language.
    publish(reminderMessage_, AppMessage {"Reminder update failed. Previous reminders may still be queued."});
    tell(translated("Could not schedule reminders: {error}", {{"error", errorText(failure, preferences_.language)}}));
}

void AppStore::notificationCenterDidFailToKeepRequests(const std::exception& failure)
{
    // A replacement that looked done did not last: told the way a failed replacement is.
    reminderUpdateFailed(failure);
}

void AppStore::willPresentNotification(const NotificationRequest&,
                                       std::function<void(platform::NotificationPresentationOptions)> completion)
{
    // Reminders show and sound also while the application is in front.
    using Options = platform::NotificationPresentationOptions;
    // The completion is called at once with the same options for every notification, whatever the
    // request.
    completion(Options::banner | Options::list | Options::sound);
}

void AppStore::openNotificationSettings()
{
    // The notifications pane is tried first; general System Settings is tried only if that fails.
    if (services_.workspace.openNotificationSettings() || services_.workspace.openSystemSettings()) {
        return;
    }
    // Without this the button would seem to do nothing at all.
    publish(notificationMessage_, AppMessage {"No notification settings program was found."});
}

void AppStore::setLaunchAtLogin(bool enabled)
{
    platform::LoginItemService& item = services_.loginItem;
    try {
        if (enabled) {
            item.registerItem();
        } else {
            item.unregisterItem();
        }
    } catch (const std::exception& failure) {
        // The alert replaces any status update, so loginEnabled_ keeps its old value.
        tell(failureText(failure));
        return;
    }
    // The status is read back rather than assumed from the request, because registering may leave
    // the item waiting for approval.
    publish(loginEnabled_, item.status() == platform::LoginItemStatus::enabled);
    // Registering succeeded but the item is not enabled, so the user is told where to approve it.
    if (enabled && !loginEnabled_) {
        tell(std::string("Approve launch at login in System Settings → General → Login Items."));
    }
}

} // namespace Orvessa
