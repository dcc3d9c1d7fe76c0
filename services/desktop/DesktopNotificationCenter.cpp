#include "services/desktop/DesktopNotificationCenter.hpp"

#include "PrayerCore/Reminders/NotificationError.hpp"
#include "services/desktop/NotificationDBusDeliverer.hpp"
#include "services/desktop/NotificationLog.hpp"
#include "services/desktop/WallClockTimer.hpp"
#include "platform/storage/BackgroundWriter.hpp"
#include "platform/storage/StandardPaths.hpp"

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {

using PrayerCore::CalendarNotificationTrigger;
using PrayerCore::NotificationError;
using PrayerCore::NotificationRequest;
using PrayerCore::TimeIntervalNotificationTrigger;

[[noreturn]] void refuse(const std::string& why)
{
    throw NotificationError(NotificationError::notificationUnavailable, why);
}

// The error of a change whose requests could not be kept for `cause`: a NotificationError with the cause
// nested in it, so that whoever tells the user can tell the cause (a storage error: what failed, the
// file, the system's reason) in the user's words. Its own description is for logs.
std::exception_ptr keepingFailure(const std::exception_ptr& cause)
{
    std::string why = "Could not keep the pending notifications";
    try {
        std::rethrow_exception(cause);
    } catch (const std::exception& error) {
        why += std::string(": ") + error.what();
        try {
            std::throw_with_nested(NotificationError(NotificationError::notificationUnavailable, why));
        } catch (...) {
            return std::current_exception();
        }
    } catch (...) {
    }
    return std::make_exception_ptr(NotificationError(NotificationError::notificationUnavailable, why + "."));
}

} // namespace

DesktopNotificationCenter::DesktopNotificationCenter(const Clock& clock, std::filesystem::path dataFolder,
                                                     std::unique_ptr<NotificationDeliverer> deliverer,
                                                     std::unique_ptr<WallClockAlarm> alarm,
                                                     std::shared_ptr<BackgroundWriter> writer)
    : clock_(clock),
      file_(std::move(dataFolder), std::move(writer)),
      deliverer_(std::move(deliverer)),
      alarm_(std::move(alarm)),
      self_(std::make_shared<DesktopNotificationCenter*>(this))
{
    alarm_->setHandler([this] { recheck(); });
    if (BackgroundWriter* background = file_.writer()) {
        std::weak_ptr<DesktopNotificationCenter*> center = self_;
        background->setFailureHandler([center](const BackgroundWriter::Failure& failure) {
            const std::string& description = failure.description;
            qWarning("Could not keep the pending notifications: %s", description.c_str());
            const auto alive = center.lock();
            if (!alive)
                return;
            const std::exception_ptr refusal =
                keepingFailure(failure.storage ? std::make_exception_ptr(*failure.storage)
                                               : std::make_exception_ptr(std::runtime_error(description)));
            // The change that asked for this write was answered already: the delegate hears of it now,
            // with the error a refused change would carry, and the next change writes the whole set again.
            // Without a delegate the next change is refused with it, so it is not passed unseen.
            if (UserNotificationCenterDelegate* delegate = (*alive)->delegate_) {
                try {
                    std::rethrow_exception(refusal);
                } catch (const std::exception& error) {
                    delegate->notificationCenterDidFailToKeepRequests(error);
                }
            } else {
                (*alive)->failedWrite_ = refusal;
            }
        });
    }
    pending_ = file_.load();
    if (file_.holdsUnreadableFile())
        qCWarning(notificationLog,
                  "The pending notifications in %s could not be read; a file that does not read is kept aside "
                  "when reminders are next scheduled, and anything else there is left as it is.",
                  file_.path().c_str());
    armForEarliest();
}

DesktopNotificationCenter::~DesktopNotificationCenter() = default;

std::optional<std::filesystem::path> DesktopNotificationCenter::applicationDataFolder()
{
    const auto home = StandardPaths::dataHome();
    if (!home)
        return std::nullopt;
    return *home / "orvessa";
}

std::unique_ptr<DesktopNotificationCenter> DesktopNotificationCenter::forDesktop(const Clock& clock,
                                                                             std::shared_ptr<BackgroundWriter> writer)
{
    const auto folder = applicationDataFolder();
    if (!folder)
        return nullptr;
    return std::make_unique<DesktopNotificationCenter>(clock, *folder, std::make_unique<NotificationDBusDeliverer>(),
                                                       std::make_unique<WallClockTimer>(), std::move(writer));
}

void DesktopNotificationCenter::setDelegate(UserNotificationCenterDelegate* delegate)
{
    delegate_ = delegate;
}

Heliq::Date DesktopNotificationCenter::fireDate(const NotificationRequest& request, Heliq::Date now) const
{
    if (const auto* interval = std::get_if<TimeIntervalNotificationTrigger>(&request.trigger)) {
        if (interval->repeats)
            refuse("Repeating notifications are not supported.");
        if (!std::isfinite(interval->timeInterval) || interval->timeInterval <= 0.0)
            refuse("The notification's time interval must be a positive number of seconds.");
        return now + interval->timeInterval;
    }
    const auto& calendar = std::get<CalendarNotificationTrigger>(request.trigger);
    if (calendar.repeats)
        refuse("Repeating notifications are not supported.");
    const auto& fields = calendar.dateComponents;
    // A full date names one instant (even a past one, which is then due at once); fewer fields name the
    // next time they match.
    const auto instant = fields.year && fields.month && fields.day
                             ? calendar.calendar.date(fields)
                             : calendar.calendar.nextDate(now, fields, RepeatedTimePolicy::first);
    if (!instant)
        refuse("The notification's date cannot be placed in its calendar.");
    return *instant;
}

void DesktopNotificationCenter::commit(std::vector<Entry> entries)
{
    if (failedWrite_)
        std::rethrow_exception(std::exchange(failedWrite_, nullptr));
    try {
        file_.save(entries);
    } catch (...) {
        std::rethrow_exception(keepingFailure(std::current_exception()));
    }
    pending_ = std::move(entries);
}

void DesktopNotificationCenter::armForEarliest()
{
    try {
        if (pending_.empty()) {
            alarm_->disarm();
            return;
        }
        const auto earliest = std::min_element(pending_.begin(), pending_.end(),
                                               [](const Entry& a, const Entry& b) { return a.fireDate < b.fireDate; });
        alarm_->arm(earliest->fireDate);
    } catch (const std::exception& error) {
        // Reminders still come on the next recheck (wake, clock change, next change of the plan).
        qCWarning(notificationLog, "Could not arm the notification alarm: %s", error.what());
    }
}

void DesktopNotificationCenter::recheck()
{
    const Heliq::Date now = clock_.now();
    std::vector<Entry> due;
    std::vector<Entry> waiting;
    for (auto& entry : pending_)
        (entry.fireDate <= now ? due : waiting).push_back(std::move(entry));
    pending_ = std::move(waiting);

    if (!due.empty()) {
        // Out of the file before anything is shown, so that a crash or restart never shows one twice.
        try {
            file_.save(pending_);
        } catch (const std::exception& error) {
            qCWarning(notificationLog, "Could not remove delivered notifications from the pending file: %s", error.what());
        }
    }
    armForEarliest();

    std::erase_if(shown_, [&](const auto& shown) { return shown.second < now - shownMemory; });
    std::stable_sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) { return a.fireDate < b.fireDate; });
    for (const auto& entry : due) {
        if (now - entry.fireDate <= latenessLimit) {
            shown_.emplace_back(entry.request.identifier, entry.fireDate);
            present(entry.request);
        } else {
            qCInfo(notificationLog, "Notification \"%s\" dropped: it was due %.0f seconds ago.",
                   entry.request.identifier.c_str(), now - entry.fireDate);
        }
    }
}

void DesktopNotificationCenter::present(const NotificationRequest& request)
{
    if (!delegate_) {
        deliverer_->deliver(request, request.content.playsDefaultSound);
        return;
    }
    std::weak_ptr<DesktopNotificationCenter*> center = self_;
    delegate_->willPresentNotification(request, [center, request](NotificationPresentationOptions options) {
        const auto alive = center.lock();
        if (!alive)
            return;
        if (!contains(options, NotificationPresentationOptions::banner) &&
            !contains(options, NotificationPresentationOptions::list))
            return;
        const bool sound = request.content.playsDefaultSound && contains(options, NotificationPresentationOptions::sound);
        (*alive)->deliverer_->deliver(request, sound);
    });
}

Task<std::vector<NotificationRequest>> DesktopNotificationCenter::pendingNotificationRequests()
{
    // A new plan made at the very instant a request comes due (the tick and the alarm at the same time,
    // the wake event before the alarm) must not find it still pending and withdraw it unseen.
    recheck();
    std::vector<NotificationRequest> requests;
    requests.reserve(pending_.size());
    for (const auto& entry : pending_)
        requests.push_back(entry.request);
    co_return requests;
}

Task<void> DesktopNotificationCenter::add(NotificationRequest request)
{
    const Heliq::Date due = fireDate(request, clock_.now());
    recheck();  // what came due is shown before a request of the same identifier can replace it
    if (std::find(shown_.begin(), shown_.end(), std::pair(request.identifier, due)) != shown_.end())
        co_return;
    std::vector<Entry> entries = pending_;
    const auto same = std::find_if(entries.begin(), entries.end(),
                                   [&](const Entry& entry) { return entry.request.identifier == request.identifier; });
    if (same != entries.end() && same->request == request && same->fireDate == due)
        co_return;  // every plan adds its requests again; the file need not be rewritten for each
    if (same != entries.end())
        *same = Entry{std::move(request), due};
    else
        entries.push_back(Entry{std::move(request), due});
    commit(std::move(entries));
    armForEarliest();
    co_return;
}

void DesktopNotificationCenter::removePendingNotificationRequests(const std::vector<std::string>& identifiers)
{
    recheck();  // a request that came due is shown, not withdrawn unseen
    std::vector<Entry> entries = pending_;
    const auto removed = std::erase_if(entries, [&](const Entry& entry) {
        return std::find(identifiers.begin(), identifiers.end(), entry.request.identifier) != identifiers.end();
    });
    if (removed == 0)
        return;
    commit(std::move(entries));
    armForEarliest();
}

Task<PrayerCore::NotificationAuthorizationStatus> DesktopNotificationCenter::currentAuthorizationStatus()
{
    const bool answers = co_await deliverer_->serviceAnswers();
    co_return answers ? PrayerCore::NotificationAuthorizationStatus::authorized
                      : PrayerCore::NotificationAuthorizationStatus::denied;
}

Task<bool> DesktopNotificationCenter::requestAuthorization(PrayerCore::NotificationAuthorizationOptions)
{
    co_return co_await deliverer_->serviceAnswers();
}

} // namespace platform
