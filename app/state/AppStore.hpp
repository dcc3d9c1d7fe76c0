#pragma once

#include "app/state/AppMessage.hpp"
#include "app/state/AppServices.hpp"

#include "PrayerCore/Flight/FlightEstimate.hpp"
#include "PrayerCore/Flight/FlightPhase.hpp"
#include "PrayerCore/Flight/SavedFlight.hpp"
#include "PrayerCore/Records/AppPreferences.hpp"
#include "PrayerCore/Records/DailySchedule.hpp"
#include "PrayerCore/Records/Place.hpp"
#include "PrayerCore/Records/PrayerEvent.hpp"
#include "PrayerCore/Reminders/PrayerReminder.hpp"
#include "PrayerCore/Sharing/WidgetContext.hpp"
#include "platform/storage/BackgroundWriter.hpp"
#include "platform/tasks/Task.hpp"
#include "platform/tasks/TaskHandle.hpp"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Orvessa {

// The application's one state object: the user's preferences, today's schedule and next prayer for the
// place in use, the saved flight, the status lines and the one application-wide error. Every view reads
// what it shows from here and calls the operations below; nothing else keeps a copy of this state.
//
// The store keeps itself current: a 30-second tick, the system's time-zone, clock, wake and session
// events, location fixes and the notification center's answers all arrive as operations on the main
// thread. After each change of a published value `changed()` is emitted, and views read again.
//
// Threading: main thread only. Asynchronous work runs as tasks on the executor the store was given
// (the main loop); every such task checks after each wait whether it was cancelled or the store is gone.
// Records whose defaults write in the background (UserDefaults::writingInBackground) are saved without
// waiting for the disk: a write that fails later is still told in `errors`, and destroying the store
// waits until every record asked for is written.
//
// Failures are kept, not overwritten: each one the user has not dismissed stays in `errors`, so that
// several that happen together (a full disk refuses the settings and the widgets' record alike) are all
// told. A change of the settings that the disk refused applies until the application quits, the widgets
// included: quitting brings their record back to the stored settings. A flight the disk refused is not
// taken: the store goes back to the stored one.
class AppStore final : public QObject,
                       private platform::LocationManagerDelegate,
                       private platform::UserNotificationCenterDelegate {
    Q_OBJECT

public:
    // Creates the store and runs the start-up sequence: stored preferences and flight, the timer, the
    // system observers, the first refresh, a location request when permitted, the notification status.
    explicit AppStore(AppServices services, QObject* parent = nullptr);
    ~AppStore() override;

    // ---- published state ----
    const PrayerCore::AppPreferences& preferences() const { return preferences_; }
    // Views edit a copy of the preferences and hand it back here, then call savePreferences().
    void setPreferences(PrayerCore::AppPreferences preferences);
    const std::optional<PrayerCore::Place>& systemPlace() const { return systemPlace_; }
    const std::optional<Heliq::Date>& locationUpdatedAt() const { return locationUpdatedAt_; }
    const std::optional<PrayerCore::DailySchedule>& schedule() const { return schedule_; }
    const std::optional<PrayerCore::PrayerEvent>& next() const { return next_; }
    Heliq::Date now() const { return now_; }
    // Every failure not yet dismissed, oldest first, each text once: what the alert shows. A failure
    // told again while it is still there moves to the end.
    const std::vector<std::string>& errors() const { return errors_; }
    // The latest of them, for a caller that asks what its last action led to; none when there is none.
    std::optional<std::string> error() const;
    // With a text, tells of one more failure (keeping the others); with none, dismisses them all.
    void setError(std::optional<std::string> error);
    // Dismisses the failures the user has seen; those told meanwhile stay.
    void dismissErrors(const std::vector<std::string>& seen);
    const AppMessage& locationMessage() const { return locationMessage_; }
    const AppMessage& notificationMessage() const { return notificationMessage_; }
    const AppMessage& notificationTestMessage() const { return notificationTestMessage_; }
    bool testingNotification() const { return testingNotification_; }
    const AppMessage& reminderMessage() const { return reminderMessage_; }
    bool widgetAvailable() const { return widgetAvailable_; }
    bool locationBusy() const { return locationBusy_; }
    bool loginEnabled() const { return loginEnabled_; }
    const std::optional<PrayerCore::SavedFlight>& savedFlight() const { return savedFlight_; }
    const std::optional<PrayerCore::FlightEstimate>& flightEstimate() const { return flightEstimate_; }
    bool flightLoadFailed() const { return flightLoadFailed_; }

    // ---- plain state (announces nothing) ----
    const std::optional<PrayerCore::FlightPhase>& lastFlightPhase() const { return lastFlightPhase_; }
    bool wantsLocation() const { return wantsLocation_; }
    const std::optional<Heliq::Date>& lastLocationAttempt() const { return lastLocationAttempt_; }
    const std::optional<Heliq::Date>& lastScheduledDay() const { return lastScheduledDay_; }
    bool loadFailed() const { return loadFailed_; }
    // The running reminder replacement, if any (the last one started).
    const std::optional<platform::TaskHandle<void>>& notificationTask() const { return notificationTask_; }
    const std::optional<platform::TaskHandle<void>>& geocodeTask() const { return geocodeTask_; }
    // The executor the store's tasks run on; views start the asynchronous operations there.
    platform::Executor& executor() const { return services_.executor; }
    // The geocoder the store names location fixes with; the Locations screen searches cities through it.
    platform::Geocoder& geocoder() const { return services_.geocoder; }
    // The clock the store reads. A view that needs the present moment itself, not the moment of the last
    // tick, reads it here (so tests drive it too).
    const platform::Clock& clock() const { return services_.clock; }

    // ---- status lines, translated in the current language ----
    std::string messageText(const AppMessage& message) const;
    std::string locationText() const { return messageText(locationMessage_); }
    std::string notificationText() const { return messageText(notificationMessage_); }
    std::string notificationTestText() const { return messageText(notificationTestMessage_); }
    std::string reminderText() const { return messageText(reminderMessage_); }

    // ---- derived values, recomputed on every read from the state above ----
    // The saved flight's estimate while flight mode is on.
    std::optional<PrayerCore::FlightEstimate> activeFlight() const;
    // The active flight while `now` lies in [departure, arrival).
    std::optional<PrayerCore::FlightEstimate> inFlightEstimate() const;
    // The system place with automatic location, the manual place otherwise.
    std::optional<PrayerCore::Place> selectedPlace() const;
    // The place the schedule is computed for: the arrival airport once an active flight has landed,
    // else the selected place, else an active flight's departure airport.
    std::optional<PrayerCore::Place> effectivePlace() const;
    // The preferences the schedule is computed with: the landed flight's calculation settings over the
    // user's, otherwise the user's.
    PrayerCore::AppPreferences effectivePreferences() const;
    // Today's Hijri date in words, or "—" without a schedule.
    std::string hijriText() const;
    // The tray label: the next prayer, its start and the time left, or on board the next prayer in UTC.
    std::string menuBarTitle() const;

    // ---- preferences ----
    // Validates and stores the preferences, then refreshes. Does nothing while the stored preferences
    // were unreadable, so they stay on disk until the user resets.
    void savePreferences();
    // Back to the default preferences, stored.
    void resetSettings();

    // ---- refresh cycle and flight mode ----
    void refresh();
    void tick();
    void handleSystemChange();
    void saveFlight(const PrayerCore::FlightPlan& plan, bool active);
    void removeFlight();
    void publishWidget(const std::optional<PrayerCore::WidgetContext>& context);

    // ---- location ----
    void requestLocation();

    // ---- notifications and login item ----
    void scheduleReminders(std::vector<PrayerCore::PrayerReminder> reminders);
    platform::Task<void> setNotificationsEnabled(bool enabled);
    platform::Task<void> refreshNotificationStatus();
    platform::Task<void> sendTestNotification();
    void openNotificationSettings();
    void setLaunchAtLogin(bool enabled);

signals:
    // Emitted after any published value changed.
    void changed();

private:
    // LocationManagerDelegate
    void locationManagerDidChangeAuthorization(platform::LocationManager& manager) override;
    void locationManagerDidUpdateLocations(platform::LocationManager& manager,
                                           const std::vector<platform::Location>& locations) override;
    void locationManagerDidFailWithError(platform::LocationManager& manager, const std::string& error) override;
    // UserNotificationCenterDelegate
    void willPresentNotification(const PrayerCore::NotificationRequest& request,
                                 std::function<void(platform::NotificationPresentationOptions)> completion) override;
    void notificationCenterDidFailToKeepRequests(const std::exception& failure) override;
    // The reminder status line and the alert of a replacement that failed with `failure`, told in the
    // current language.
    void reminderUpdateFailed(const std::exception& failure);

    void loadStoredRecords();
    // Brings the failures of the records written in the background back to `errors`.
    void watchBackgroundWrites();
    // A write of the settings file failed in the background; `failure` names the records it held.
    void settingsWriteFailed(const platform::BackgroundWriter::Failure& failure);
    // Whether the application's defaults hold, or are writing, the flight the store shows.
    bool flightIsStored() const;
    // Whether they hold, or are writing, the preferences the store has.
    bool preferencesAreStored() const;
    // The saved flight as the defaults hold it now, taken as the store's own (none when they cannot be read).
    void takeStoredFlight();
    // At quit: when the widgets' record carries settings or a flight that are not stored, it is written
    // once more from what is, and the widgets reload, so that they show what the next start will.
    void returnWidgetsToStoredRecords();
    // Tells of one more failure.
    void tell(std::string error);
    std::optional<PrayerCore::FlightPhase> flightPhase() const;
    std::optional<PrayerCore::WidgetContext> widgetRecord(const PrayerCore::Place& placeInUse) const;
    void failRefresh(const std::string& description);
    enum class StoreOutcome {
        stored,     // written, or handed to the background writer
        refused,    // not encodable, or over something that cannot be read: nothing written, no refresh
        notWritten  // the disk (or a missing settings folder) refused the write
    };
    // Writes the record's JSON under `key` in the application's defaults. Tells the failure when it cannot
    // be encoded, and `notWritten` (a text with the placeholder {error} for the reason) when it cannot be
    // written. A settings file that cannot be read is left as it is (see settingsFileUnreadable()), and
    // so is a value under `key` that `readable` refuses (then `whenUnreadable` runs), unless
    // `overUnreadable`, when what cannot be read is kept beside the new file.
    StoreOutcome storeRecord(std::string_view key, const std::function<PrayerCore::JSON()>& record,
                             const platform::UserDefaults::ValueCheck& readable, void (AppStore::*whenUnreadable)(),
                             const char* notWritten, bool overUnreadable = false);
    // savePreferences(), and with `overUnreadable` the save of a reset, the user's word to start again.
    void storePreferences(bool overUnreadable);
    // The settings file cannot be read, or its preferences cannot: the same as unreadable stored
    // preferences, whenever it is found.
    void settingsFileUnreadable();
    // The stored flight cannot be read: the same as an unreadable saved flight, whenever it is found.
    void storedFlightUnreadable();
    // Whether a stored flight value is one the store can use: it reads and its plan can be estimated.
    static bool flightValueReads(const platform::PropertyListValue& value);
    bool authorizedAlways() const;
    // The bodies of the reminder and geocoding tasks. They hold the store weakly and give up once it is gone.
    static platform::Task<void> replaceReminders(std::weak_ptr<AppStore*> weak,
                                                 std::optional<platform::TaskHandle<void>> previous,
                                                 std::vector<PrayerCore::PrayerReminder> reminders, bool sound,
                                                 bool notificationsEnabled, bool hasPlace);
    static platform::Task<void> refreshNotificationStatusBody(std::weak_ptr<AppStore*> weak,
                                                              platform::UserNotificationCenter& center);
    static platform::Task<void> setNotificationsEnabledBody(std::weak_ptr<AppStore*> weak,
                                                            platform::UserNotificationCenter& center, bool enabled);
    static platform::Task<void> sendTestNotificationBody(std::weak_ptr<AppStore*> weak,
                                                         platform::UserNotificationCenter& center);
    static platform::Task<void> resolvePlaceName(std::weak_ptr<AppStore*> weak, platform::Geocoder& geocoder,
                                                 platform::Location location, PrayerCore::Place place);
    std::string translated(const std::string& key, const PrayerCore::TextArguments& arguments = {}) const;
    // What `errors` say of a failure: a storage failure in the current language at once (its path and the
    // system's reason make its description no translation key), any other by its English description,
    // which the alert translates when it shows it.
    std::string failureText(const std::exception& failure) const;
    void announce() { emit changed(); }

    template <class T, class V>
    void publish(T& field, V&& value)
    {
        field = std::forward<V>(value);
        announce();
    }

    AppServices services_;
    // Tasks and callbacks hold this weakly and stop when it is gone.
    std::shared_ptr<AppStore*> alive_;

    // published
    PrayerCore::AppPreferences preferences_;
    std::optional<PrayerCore::Place> systemPlace_;
    std::optional<Heliq::Date> locationUpdatedAt_;
    std::optional<PrayerCore::DailySchedule> schedule_;
    std::optional<PrayerCore::PrayerEvent> next_;
    Heliq::Date now_;
    std::vector<std::string> errors_;
    AppMessage locationMessage_ {"Choose Use My Location, or add a location manually."};
    AppMessage notificationMessage_ {"Not enabled"};
    AppMessage notificationTestMessage_ {};
    bool testingNotification_ = false;
    AppMessage reminderMessage_ {"Reminders are off."};
    bool widgetAvailable_ = false;
    bool locationBusy_ = false;
    bool loginEnabled_ = false;
    std::optional<PrayerCore::SavedFlight> savedFlight_;
    std::optional<PrayerCore::FlightEstimate> flightEstimate_;
    bool flightLoadFailed_ = false;

    // plain
    std::optional<PrayerCore::FlightPhase> lastFlightPhase_;
    std::unique_ptr<platform::Subscription> timer_;
    std::vector<std::unique_ptr<platform::Subscription>> observers_;
    std::optional<platform::TaskHandle<void>> notificationTask_;
    std::optional<platform::TaskHandle<void>> geocodeTask_;
    bool wantsLocation_ = false;
    std::optional<Heliq::Date> lastLocationAttempt_;
    std::optional<Heliq::Date> lastScheduledDay_;
    bool loadFailed_ = false;
    // The App Group store as probed at start-up, whose writer the store waits for when it goes.
    std::optional<platform::UserDefaults> groupStore_;
};

} // namespace Orvessa
