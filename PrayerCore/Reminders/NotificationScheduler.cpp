#include "PrayerCore/Reminders/NotificationScheduler.hpp"

#include "PrayerCore/Reminders/NotificationError.hpp"
#include "PrayerCore/Records/PrayerError.hpp"
#include "platform/tasks/Cancellation.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>

namespace PrayerCore::NotificationScheduler {

namespace {

constexpr std::string_view testIdentifier = "test";
constexpr std::string_view productName = "Orvessa";
constexpr double testDelay = 3.0;

bool isOurs(std::string_view identifier)
{
    return identifier.starts_with(prefix);
}

// The trigger for a reminder instant: its wall clock in the Gregorian calendar at offset 0, whole
// seconds (the fraction is dropped), so the notification fires at the same instant whatever zone the
// machine is in when it delivers it. Absent for an instant the calendar cannot place.
std::optional<CalendarNotificationTrigger> triggerAt(Heliq::Date date)
{
    if (!std::isfinite(date.secondsSinceReferenceDate()))
        return std::nullopt;
    auto calendar = platform::Calendar::gregorianGMT();
    auto fields = calendar.components(date);
    if (!fields)
        return std::nullopt;
    CalendarNotificationTrigger trigger;
    trigger.dateComponents = *fields;
    trigger.calendar = calendar;
    trigger.repeats = false;
    return trigger;
}

NotificationRequest reminderRequest(const PrayerReminder& reminder, CalendarNotificationTrigger trigger,
                                    bool sound)
{
    NotificationRequest request;
    request.identifier = std::string(prefix) + reminder.id;
    request.content = NotificationContent{reminder.title, reminder.body, sound};
    request.trigger = std::move(trigger);
    return request;
}

NotificationRequest testRequest(bool sound, const AppLanguage& language)
{
    NotificationRequest request;
    request.identifier = std::string(testIdentifier);
    request.content =
        NotificationContent{std::string(productName), language.text("Your prayer reminders are ready."), sound};
    request.trigger = TimeIntervalNotificationTrigger{testDelay, false};
    return request;
}

bool isGranted(NotificationAuthorizationStatus status)
{
    switch (status) {
    case NotificationAuthorizationStatus::authorized:
    case NotificationAuthorizationStatus::provisional:
    case NotificationAuthorizationStatus::ephemeral:
        return true;
    case NotificationAuthorizationStatus::notDetermined:
    case NotificationAuthorizationStatus::denied:
        return false;
    }
    return false;  // a status this program does not know counts as denied
}

} // namespace

platform::Task<bool> requestAccess(PrayerNotificationAuthorization& center)
{
    const NotificationAuthorizationStatus status = co_await center.currentAuthorizationStatus();
    if (isGranted(status))
        co_return true;
    if (status != NotificationAuthorizationStatus::notDetermined)
        co_return false;
    try {
        co_return co_await center.requestAuthorization(NotificationAuthorizationOptions::alert |
                                                       NotificationAuthorizationOptions::sound);
    } catch (const NotificationError& error) {
        if (error.code() != NotificationError::notificationsNotAllowed)
            throw;
    }
    co_return false;
}

namespace detail {

platform::Task<TestNotificationResult> sendTest(bool sound, AppLanguage language,
                                                PrayerNotificationAuthorization& authorization,
                                                PrayerNotificationCenter& center)
{
    if (!co_await requestAccess(authorization))
        co_return TestNotificationResult::blocked;
    try {
        NotificationRequest request = testRequest(sound, language);
        co_await center.add(std::move(request));
    } catch (const NotificationError& error) {
        if (error.code() != NotificationError::notificationsNotAllowed)
            throw;
        co_return TestNotificationResult::blocked;
    }
    co_return TestNotificationResult::queued;
}

} // namespace detail

platform::Task<std::int64_t> replace(std::vector<PrayerReminder> reminders, bool sound,
                                     PrayerNotificationCenter& center, Heliq::Date now)
{
    // Everything that can be wrong with the input is found before the center is read or changed.
    if (reminders.size() > requestLimit || !std::isfinite(now.secondsSinceReferenceDate()))
        throw PrayerError(PrayerError::invalidInput);
    std::vector<CalendarNotificationTrigger> triggers;
    triggers.reserve(reminders.size());
    {
        std::unordered_set<std::string_view> ids;
        for (const PrayerReminder& reminder : reminders) {
            auto trigger = triggerAt(reminder.date);
            if (!trigger || !ids.insert(reminder.id).second)
                throw PrayerError(PrayerError::invalidInput);
            triggers.push_back(std::move(*trigger));
        }
    }

    const std::vector<NotificationRequest> pending = co_await center.pendingNotificationRequests();
    platform::checkCancellation();

    std::vector<std::size_t> future;  // indices into `reminders`, in their given order
    std::set<std::string> wanted;
    for (std::size_t i = 0; i < reminders.size(); ++i) {
        if (reminders[i].date > now) {
            future.push_back(i);
            wanted.insert(std::string(prefix) + reminders[i].id);
        }
    }

    std::set<std::string> pendingIdentifiers;
    std::set<std::string> staleSet;  // sorted by code point (byte order of UTF-8)
    std::size_t foreign = 0;
    for (const NotificationRequest& request : pending) {
        if (!pendingIdentifiers.insert(request.identifier).second)
            continue;  // a center should not list one identifier twice; count it once
        if (!isOurs(request.identifier))
            ++foreign;
        else if (!wanted.contains(request.identifier))
            staleSet.insert(request.identifier);
    }
    const std::vector<std::string> stale(staleSet.begin(), staleSet.end());

    if (foreign + wanted.size() > requestLimit)
        throw PrayerError(PrayerError::notificationCapacity);

    // Make room first, so the center never has to hold more than the limit at once.
    std::size_t unionSize = pendingIdentifiers.size();
    for (const std::string& identifier : wanted)
        unionSize += pendingIdentifiers.contains(identifier) ? 0 : 1;
    if (unionSize > requestLimit) {
        // foreign + wanted <= limit, so the excess never exceeds the stale count.
        const std::size_t excess = unionSize - requestLimit;
        center.removePendingNotificationRequests(
            std::vector<std::string>(stale.begin(), stale.begin() + static_cast<std::ptrdiff_t>(excess)));
    }

    // Wanted requests that are already pending are added again: the center replaces them in place,
    // which also brings their texts and triggers up to date.
    for (std::size_t index : future) {
        platform::checkCancellation();
        NotificationRequest request = reminderRequest(reminders[index], triggers[index], sound);
        co_await center.add(std::move(request));
    }

    platform::checkCancellation();
    center.removePendingNotificationRequests(stale);
    co_return static_cast<std::int64_t>(future.size());
}

} // namespace PrayerCore::NotificationScheduler
