#pragma once

#include "services/desktop/NotificationDeliverer.hpp"
#include "services/desktop/NotificationPendingFile.hpp"
#include "services/desktop/WallClockAlarm.hpp"
#include "services/interfaces/Clock.hpp"
#include "services/interfaces/UserNotificationCenter.hpp"

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The application's notification center on the desktop.
//
// Pending requests live in memory and in NotificationPendingFile inside the data folder, rewritten on
// every change and read back at construction, so a restart loses no reminder. Each request is due at a
// fixed instant: a calendar trigger's fields read in its own calendar and zone, or a time interval
// counted from the add. The center waits for the earliest one on a wall-clock alarm, which keeps counting
// through suspend and wakes when the clock is set.
//
// When a request comes due it leaves the pending set (and the file) first, then is shown through the
// deliverer after asking the delegate, so nothing is ever shown twice, not even across a restart. One
// found up to `latenessLimit` late (the machine slept through it, the program was not running) is still
// shown; an older one is dropped unseen, since a prayer reminder hours late only misleads. What has come
// due is dealt with before the pending set is listed or changed, whoever gets to run first after the
// instant, and a request shown for an instant is not taken again for that instant (the clock was set
// back) while the center remembers it (`shownMemory`, this run only).
//
// Authorisation follows the desktop's notification service: authorized while it answers, denied when it
// does not (or there is no session bus); never "not determined", as nobody is asked.
//
// Threading: main thread only (the alarm's handler and the delegate's answer arrive there). The tasks
// answer at once, except the authorisation ones, which wait for the bus through the calling task's
// executor. The center must outlive every task it returned.
class DesktopNotificationCenter final : public UserNotificationCenter {
public:
    // How late a due request may still be shown.
    static constexpr double latenessLimit = 5 * 60.0;
    // How long a shown request is remembered, so that adding it again for the same instant is ignored.
    static constexpr double shownMemory = 24 * 3600.0;

    // Reads the pending requests from `dataFolder` (created on the first write) and arms the alarm for
    // the earliest; requests already due are handled when the alarm goes off, from the event loop, so a
    // delegate set right after construction is asked about them.
    //
    // With a `writer` (used for this file only; its executor is the main loop), the file is rewritten off
    // the main thread. A rewrite that fails there leaves the requests pending in memory (they are still
    // shown while the program runs) and is reported at once to the delegate; without one, it is reported
    // by the next change, which is refused with its reason and leaves the requests as they were. The
    // change after the report writes the whole set again.
    DesktopNotificationCenter(const Clock& clock, std::filesystem::path dataFolder,
                              std::unique_ptr<NotificationDeliverer> deliverer, std::unique_ptr<WallClockAlarm> alarm,
                              std::shared_ptr<BackgroundWriter> writer = nullptr);
    ~DesktopNotificationCenter() override;
    DesktopNotificationCenter(const DesktopNotificationCenter&) = delete;
    DesktopNotificationCenter& operator=(const DesktopNotificationCenter&) = delete;

    // The center of the running application: this program's data folder ($XDG_DATA_HOME/orvessa), the
    // session bus and a timerfd alarm. None when there is no home folder to keep the requests in.
    static std::unique_ptr<DesktopNotificationCenter> forDesktop(const Clock& clock,
                                                                 std::shared_ptr<BackgroundWriter> writer = nullptr);

    // <data home>/orvessa, where the pending requests are kept.
    static std::optional<std::filesystem::path> applicationDataFolder();

    // Shows what is due, drops what is too late and re-arms the alarm. The alarm calls it; the application
    // also calls it on wake and when the clock or the zone changed.
    void recheck();

    // ---- UserNotificationCenter ----

    void setDelegate(UserNotificationCenterDelegate* delegate) override;

    Task<std::vector<PrayerCore::NotificationRequest>> pendingNotificationRequests() override;
    // Fails with NotificationError::notificationUnavailable when the trigger names no instant (a repeating
    // trigger, an interval that is not a positive finite number, fields the calendar cannot place) or the
    // file cannot be written (the storage error nested in it); the pending requests are then as they were.
    Task<void> add(PrayerCore::NotificationRequest request) override;
    // Throws NotificationError::notificationUnavailable when the file cannot be written (the storage error
    // nested in it); the pending requests are then as they were. Writes nothing when no identifier is
    // pending.
    void removePendingNotificationRequests(const std::vector<std::string>& identifiers) override;

    Task<PrayerCore::NotificationAuthorizationStatus> currentAuthorizationStatus() override;
    // True exactly when the notification service answers; nobody is asked.
    Task<bool> requestAuthorization(PrayerCore::NotificationAuthorizationOptions options) override;

private:
    using Entry = NotificationPendingFile::Entry;

    // The instant `request` is due when added at `now`; throws NotificationError when there is none.
    Heliq::Date fireDate(const PrayerCore::NotificationRequest& request, Heliq::Date now) const;
    // Writes `entries` and, only when that worked, makes them the pending set.
    void commit(std::vector<Entry> entries);
    void armForEarliest();
    void present(const PrayerCore::NotificationRequest& request);

    const Clock& clock_;
    NotificationPendingFile file_;
    std::unique_ptr<NotificationDeliverer> deliverer_;
    std::unique_ptr<WallClockAlarm> alarm_;
    UserNotificationCenterDelegate* delegate_ = nullptr;
    std::vector<Entry> pending_;
    // What was shown in the last day, by identifier and instant. A clock set back over a shown reminder
    // brings it into the next plan again; it is not taken a second time.
    std::vector<std::pair<std::string, Heliq::Date>> shown_;
    // The error of the last rewrite in the background that failed, until the next change reports it.
    std::exception_ptr failedWrite_;
    // Shared with the delegate's completions, which may come after the center is gone.
    std::shared_ptr<DesktopNotificationCenter*> self_;
};

} // namespace platform
