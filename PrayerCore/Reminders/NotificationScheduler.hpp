#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Localization/AppLanguage.hpp"
#include "PrayerCore/Reminders/PrayerNotificationAuthorization.hpp"
#include "PrayerCore/Reminders/PrayerNotificationCenter.hpp"
#include "PrayerCore/Reminders/PrayerReminder.hpp"
#include "PrayerCore/Reminders/TestNotificationResult.hpp"
#include "platform/tasks/Task.hpp"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The only code that talks to the notification center: it asks for permission, queues a test
// notification and replaces this program's pending reminders with a freshly planned list, within the
// center's limit of pending requests and without touching anybody else's requests.
//
// Every operation is a lazy task. Run it on the main executor (spawn it there, or await it from a task
// that runs there): a task only ever resumes on its own executor, so each call of the center is made on
// the main thread, and other main-thread work may run between the awaited calls. The centers passed in
// must outlive the task.
namespace PrayerCore::NotificationScheduler {

// Put in front of every reminder identifier handed to the center. A pending request whose identifier
// starts with it is ours; every other one (the test notification "test" included) is foreign.
inline constexpr std::string_view prefix = "orvessa.";

// The most requests the center holds at once, ours and foreign ones together.
inline constexpr std::size_t requestLimit = 60;

// Whether reminders may be shown. Asks the user (for alerts and sound) only when nobody has asked yet;
// the desktop refusing without asking (NotificationError::notificationsNotAllowed) answers false. Any other
// error of the center propagates.
platform::Task<bool> requestAccess(PrayerNotificationAuthorization& center);

namespace detail {
platform::Task<TestNotificationResult> sendTest(bool sound, AppLanguage language,
                                                PrayerNotificationAuthorization& authorization,
                                                PrayerNotificationCenter& center);
}

// Queues a notification "Orvessa" / "Your prayer reminders are ready." (in `language`) that fires three
// seconds later, under the identifier "test" (so a test still pending is replaced). Permission is
// settled first as in requestAccess(); without it nothing is added and the result is `blocked`, as it is
// when the center refuses the request as not allowed. Any other error propagates.
template <class Center>
    requires std::derived_from<Center, PrayerNotificationAuthorization> &&
             std::derived_from<Center, PrayerNotificationCenter>
platform::Task<TestNotificationResult> sendTest(bool sound, AppLanguage language, Center& center)
{
    return detail::sendTest(sound, std::move(language), center, center);
}

// Makes this program's pending requests those of the reminders that lie strictly after `now`, and returns
// how many that is. Each goes in under `prefix` + its id, fires once at its instant (to the whole second,
// in UTC) and plays the default sound when `sound` is set. Our pending requests that are no longer wanted
// are removed; foreign ones are left alone.
//
// Fails, with nothing changed, with PrayerError::invalidInput for more than `requestLimit` reminders, two
// reminders with the same id, a reminder or `now` that is not a finite instant the calendar can place;
// with PrayerError::notificationCapacity when the foreign requests and the wanted ones together exceed
// `requestLimit`. When the calling task is cancelled it stops with platform::CancellationError at the
// next check (after reading the pending requests, before each add, before the final removal); an error
// of the center's add stops it at once. Either way what was done stays: earlier adds remain pending and
// stale requests are not removed.
platform::Task<std::int64_t> replace(std::vector<PrayerReminder> reminders, bool sound,
                                     PrayerNotificationCenter& center, Heliq::Date now);

} // namespace PrayerCore::NotificationScheduler
