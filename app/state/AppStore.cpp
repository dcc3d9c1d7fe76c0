#include "app/state/AppStore.hpp"

#include "app/state/BuildSettings.hpp"

#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Engine/PrayerFormat.hpp"
#include "PrayerCore/Flight/FlightClock.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"
#include "PrayerCore/Localization/ErrorText.hpp"
#include "PrayerCore/Records/PrayerError.hpp"
#include "PrayerCore/Sharing/SharedData.hpp"
#include "platform/storage/BackgroundWriter.hpp"
#include "platform/storage/StorageError.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

namespace Orvessa {

using namespace PrayerCore;

namespace {

// One kilometre is plenty for prayer times and spares the positioning service a precise fix.
constexpr double desiredAccuracyMetres = 1000.0;
constexpr double tickSeconds = 30.0;

constexpr const char* settingsUnreadableText =
    "Saved settings could not be read. The original data has been preserved. Reset settings to start again.";
constexpr const char* flightUnreadableText = "Saved flight could not be read. Remove the saved flight to start again.";
// A change the store keeps, but whose record could not be written, and why.
constexpr const char* changeNotSavedText =
    "This change applies until the application quits, but it was not saved. {error}";

// The earlier release kept its preferences in a domain of its own; the preview build in another.
std::string legacyDomain(const std::optional<std::string>& bundleIdentifier)
{
    if (bundleIdentifier && *bundleIdentifier == BuildSettings::previewBundleIdentifier) {
        return std::string(BuildSettings::legacyPreviewDomain);
    }
    return std::string(BuildSettings::legacyDomain);
}

} // namespace

AppStore::AppStore(AppServices services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , alive_(std::make_shared<AppStore*>(this))
    , now_(services_.clock.now())
{
    // 1. The App Group store is only probed here; publishing opens it again each time.
    if (services_.storage.groupDefaults) {
        groupStore_ = services_.storage.groupDefaults();
    }
    widgetAvailable_ = groupStore_.has_value();

    // 2-4. Stored preferences and flight.
    loadStoredRecords();
    watchBackgroundWrites();

    // 5. Delegates.
    services_.locationManager.setDelegate(this);
    services_.locationManager.setDesiredAccuracy(desiredAccuracyMetres);
    services_.notificationCenter.setDelegate(this);

    // 6. Login item.
    loginEnabled_ = services_.loginItem.status() == platform::LoginItemStatus::enabled;

    // 7-8. Timer and system observers. They hold the store weakly: a callback after the store is gone
    // does nothing.
    const std::weak_ptr<AppStore*> weak = alive_;
    timer_ = services_.timers.every(tickSeconds, [weak] {
        if (auto store = weak.lock()) {
            (*store)->tick();
        }
    });
    auto observe = [this, weak](platform::SystemEvent event, void (AppStore::*operation)()) {
        platform::Executor& executor = services_.executor;
        observers_.push_back(services_.systemObservers.observe(event, [weak, operation, &executor] {
            // The operation runs as a task step of its own, after whatever the main loop is doing.
            executor.post([weak, operation] {
                if (auto store = weak.lock()) {
                    ((*store)->*operation)();
                }
            });
        }));
    };
    observe(platform::SystemEvent::timeZoneChanged, &AppStore::handleSystemChange);
    observe(platform::SystemEvent::clockChanged, &AppStore::refresh);
    observe(platform::SystemEvent::didWake, &AppStore::handleSystemChange);
    observe(platform::SystemEvent::sessionDidBecomeActive, &AppStore::handleSystemChange);

    // 9. First refresh.
    refresh();

    // 10. A fix of our own only when the user allowed it for good.
    if (preferences_.automaticLocation && authorizedAlways()) {
        requestLocation();
    }

    // 11. Notification permission into its status line.
    platform::spawn(services_.executor, [weak]() -> platform::Task<void> {
        if (auto store = weak.lock()) {
            co_await (*store)->refreshNotificationStatus();
        }
    });
}

AppStore::~AppStore()
{
    // Quitting waits for the records in flight: a setting changed just before is not lost.
    for (const std::optional<platform::UserDefaults>* store : {&services_.storage.standard, &groupStore_}) {
        if (*store && (*store)->writer()) {
            (*store)->writer()->flush();
        }
    }
    returnWidgetsToStoredRecords();
    services_.locationManager.setDelegate(nullptr);
    services_.notificationCenter.setDelegate(nullptr);
    if (notificationTask_) {
        notificationTask_->cancel();
    }
    if (geocodeTask_) {
        geocodeTask_->cancel();
    }
}

void AppStore::returnWidgetsToStoredRecords()
{
    if (!services_.storage.groupDefaults) {
        return;
    }
    // What the next start will begin with: the defaults where the stored settings do not read, no flight
    // where the stored one does not.
    AppPreferences preferences;
    std::optional<SavedFlight> flight;
    std::optional<FlightEstimate> estimate;
    if (const auto& standard = services_.storage.standard) {
        try {
            std::optional<platform::UserDefaults> legacy;
            if (services_.storage.suiteNamed) {
                legacy = services_.storage.suiteNamed(legacyDomain(services_.storage.bundleIdentifier));
            }
            if (auto stored = SharedData::readPreferences(*standard, legacy)) {
                preferences = std::move(*stored);
            }
        } catch (const std::exception&) {
        }
        try {
            if (auto stored = SharedData::loadFlight(*standard)) {
                estimate = FlightPrayerEngine::estimate(stored->plan);
                flight = std::move(stored);
            }
        } catch (const std::exception&) {
            estimate.reset();
        }
    }
    if (preferences == preferences_ && flight == savedFlight_) {
        return;
    }
    // The store is going: what it takes here is announced to no one.
    preferences_ = std::move(preferences);
    savedFlight_ = std::move(flight);
    flightEstimate_ = std::move(estimate);
    const std::optional<Place> place = effectivePlace();
    const std::optional<WidgetContext> record =
        place ? widgetRecord(*place) : std::optional<WidgetContext>();
    const std::optional<platform::UserDefaults> group = services_.storage.groupDefaults();
    if (!group) {
        return;
    }
    try {
        // Written at once, its writer being done: no event loop is left to hear how a write in the
        // background went.
        SharedData::writeWidget(record, platform::UserDefaults(group->file()));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "Orvessa: the widgets' record could not be brought back to what is stored: %s\n",
                     failure.what());
        return;
    }
    services_.widgetCenter.reloadAllTimelines();
}

void AppStore::loadStoredRecords()
{
    const AppStorage& storage = services_.storage;
    std::optional<platform::UserDefaults> legacy;
    if (storage.suiteNamed) {
        legacy = storage.suiteNamed(legacyDomain(storage.bundleIdentifier));
    }

    if (storage.standard) {
        try {
            if (auto loaded = SharedData::loadPreferences(*storage.standard, legacy)) {
                preferences_ = std::move(*loaded);
            }
        } catch (const std::exception&) {
            tell(settingsUnreadableText);
            loadFailed_ = true;
        }

        try {
            if (auto flight = SharedData::loadFlight(*storage.standard)) {
                // A stored plan is not checked when it is read; one the estimator refuses is as unusable as
                // one that does not read.
                FlightEstimate estimate = FlightPrayerEngine::estimate(flight->plan);
                flightEstimate_ = std::move(estimate);
                savedFlight_ = std::move(*flight);
            }
        } catch (const platform::StorageError&) {
            // The settings file itself cannot be read: the flight in it is as unknown as the settings, and
            // only resetting the settings gets past the file, so the settings text is the one to show.
            flightLoadFailed_ = true;
            tell(settingsUnreadableText);
            loadFailed_ = true;
        } catch (const std::exception&) {
            flightLoadFailed_ = true;
            tell(flightUnreadableText);
        }
    }
}

void AppStore::watchBackgroundWrites()
{
    const std::weak_ptr<AppStore*> weak = alive_;
    if (services_.storage.standard) {
        if (platform::BackgroundWriter* writer = services_.storage.standard->writer()) {
            // A copy of the earlier release's record that could not be written while loading is not worth
            // an alert (the next start copies it again): let it land before failures count.
            writer->flush();
            writer->setFailureHandler([weak](const platform::BackgroundWriter::Failure& failure) {
                if (auto store = weak.lock()) {
                    (*store)->settingsWriteFailed(failure);
                }
            });
        }
    }
    if (groupStore_ && groupStore_->writer()) {
        groupStore_->writer()->setFailureHandler([weak](const platform::BackgroundWriter::Failure& failure) {
            if (auto store = weak.lock()) {
                AppStore& self = **store;
                const std::string reason = failure.storage ? self.failureText(*failure.storage)
                                                           : self.translated(failure.description);
                self.tell(self.translated("Could not update widgets: {error}", {{"error", reason}}));
            }
        });
    }
}

void AppStore::setPreferences(AppPreferences preferences)
{
    publish(preferences_, std::move(preferences));
}

void AppStore::settingsWriteFailed(const platform::BackgroundWriter::Failure& failure)
{
    const std::string reason =
        failure.storage ? failureText(*failure.storage) : translated(failure.description);
    const auto lost = [&failure](std::string_view key) {
        // A failure that names nothing may have held any of them.
        return failure.unwritten.empty()
            || std::find(failure.unwritten.begin(), failure.unwritten.end(), key) != failure.unwritten.end();
    };
    // A record the store changed again after the failed write is still on its way, and told when it fails
    // in turn: only what the defaults no longer hold was lost.
    if (lost(SharedData::preferencesKey) && !preferencesAreStored()) {
        // The change was taken when it was asked for, and the store goes on with it: only the file missed it.
        tell(translated(changeNotSavedText, {{"error", reason}}));
    }
    if (lost(SharedData::flightKey) && !flightIsStored()) {
        // A flight is taken only once stored, as one written at once is: the store goes back to the flight
        // the next start will find, so that what the planner and the widgets show is what is kept.
        tell(translated(savedFlight_ ? "The flight was not saved. {error}" : "The flight was not removed. {error}",
                        {{"error", reason}}));
        takeStoredFlight();
        refresh();
    }
}

bool AppStore::preferencesAreStored() const
{
    try {
        const auto stored = services_.storage.standard->value(SharedData::preferencesKey);
        return stored && SharedData::preferencesFromValue(*stored) == preferences_;
    } catch (const std::exception&) {
        return false;
    }
}

bool AppStore::flightIsStored() const
{
    try {
        const auto stored = services_.storage.standard->value(SharedData::flightKey);
        if (!stored || !savedFlight_) {
            return !stored && !savedFlight_;
        }
        return SharedData::flightFromValue(*stored) == *savedFlight_;
    } catch (const std::exception&) {
        return false;
    }
}

void AppStore::takeStoredFlight()
{
    std::optional<SavedFlight> flight;
    std::optional<FlightEstimate> estimate;
    const auto stored = services_.storage.standard->lookup(SharedData::flightKey);
    if (stored.value) {
        if (!flightValueReads(*stored.value)) {
            // Found unreadable, as at start-up: told, and kept on the disk until the user removes it.
            storedFlightUnreadable();
        } else {
            flight = SharedData::flightFromValue(*stored.value);
            estimate = FlightPrayerEngine::estimate(flight->plan);
        }
    }
    // A file that cannot be read at all shows no flight, as the next start will.
    publish(savedFlight_, std::move(flight));
    publish(flightEstimate_, std::move(estimate));
}

void AppStore::tell(std::string error)
{
    std::erase(errors_, error);
    errors_.push_back(std::move(error));
    announce();
}

std::optional<std::string> AppStore::error() const
{
    if (errors_.empty()) {
        return std::nullopt;
    }
    return errors_.back();
}

void AppStore::setError(std::optional<std::string> error)
{
    if (error) {
        tell(std::move(*error));
    } else {
        publish(errors_, std::vector<std::string>());
    }
}

void AppStore::dismissErrors(const std::vector<std::string>& seen)
{
    std::erase_if(errors_, [&seen](const std::string& error) {
        return std::find(seen.begin(), seen.end(), error) != seen.end();
    });
    announce();
}

std::string AppStore::messageText(const AppMessage& message) const
{
    const AppLanguage& language = preferences_.language;
    if (message.count) {
        return language.plural(message.key, *message.count, message.arguments);
    }
    return language.text(message.key, message.arguments);
}

std::string AppStore::translated(const std::string& key, const TextArguments& arguments) const
{
    return preferences_.language.text(key, arguments);
}

std::string AppStore::failureText(const std::exception& failure) const
{
    if (const auto* storage = dynamic_cast<const platform::StorageError*>(&failure)) {
        return storageErrorText(*storage, preferences_.language);
    }
    return failure.what();
}

std::optional<FlightEstimate> AppStore::activeFlight() const
{
    if (savedFlight_ && savedFlight_->isActive) {
        return flightEstimate_;
    }
    return std::nullopt;
}

std::optional<FlightEstimate> AppStore::inFlightEstimate() const
{
    auto flight = activeFlight();
    if (flight && now_ >= flight->plan.departure && now_ < flight->plan.arrival) {
        return flight;
    }
    return std::nullopt;
}

std::optional<Place> AppStore::selectedPlace() const
{
    return preferences_.automaticLocation ? systemPlace_ : preferences_.manualPlace;
}

std::optional<Place> AppStore::effectivePlace() const
{
    const auto flight = activeFlight();
    if (flight && now_ >= flight->plan.arrival) {
        return flight->plan.arrivalAirport.place();
    }
    if (auto place = selectedPlace()) {
        return place;
    }
    if (flight) {
        return flight->plan.departureAirport.place();
    }
    return std::nullopt;
}

AppPreferences AppStore::effectivePreferences() const
{
    const auto flight = activeFlight();
    if (flight && now_ >= flight->plan.arrival) {
        return flight->plan.calculationPreferences(preferences_);
    }
    return preferences_;
}

std::string AppStore::hijriText() const
{
    if (!schedule_) {
        return "—";
    }
    return PrayerEngine::hijriDescription(now_, *schedule_, preferences_);
}

std::string AppStore::menuBarTitle() const
{
    const AppLanguage& language = preferences_.language;
    if (const auto flight = inFlightEstimate()) {
        if (const auto prayer = flight->nextPrayer(now_)) {
            return title(prayer->prayer, language) + " "
                + format(FlightClock::utc, prayer->date, flight->plan, preferences_, false) + " ("
                + PrayerFormat::countdown(prayer->date, now_, language) + ")";
        }
        return flight->plan.departureAirport.code + " → " + flight->plan.arrivalAirport.code;
    }
    const auto place = effectivePlace();
    if (next_ && place) {
        return title(next_->prayer, language) + " " + PrayerFormat::time(next_->date, *place, preferences_) + " ("
            + PrayerFormat::countdown(next_->date, now_, language) + ")";
    }
    return language.text("Prayer Times");
}

void AppStore::settingsFileUnreadable()
{
    publish(loadFailed_, true);
    tell(settingsUnreadableText);
}

void AppStore::storedFlightUnreadable()
{
    publish(flightLoadFailed_, true);
    tell(flightUnreadableText);
}

bool AppStore::flightValueReads(const platform::PropertyListValue& value)
{
    try {
        FlightPrayerEngine::estimate(SharedData::flightFromValue(value).plan);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void AppStore::savePreferences()
{
    storePreferences(false);
}

void AppStore::storePreferences(bool overUnreadable)
{
    if (loadFailed_) {
        return;
    }
    if (!preferences_.isValid()) {
        tell(PrayerError(PrayerError::invalidInput).errorDescription());
        return;
    }
    const StoreOutcome outcome =
        storeRecord(SharedData::preferencesKey, [this] { return preferences_.toJSON(); },
                    SharedData::preferencesValueReads, &AppStore::settingsFileUnreadable, changeNotSavedText,
                    overUnreadable);
    // The changed preferences are the store's already: one that the disk refused still applies until
    // quitting, as the alert says, so the schedule follows it.
    if (outcome == StoreOutcome::refused) {
        return;
    }
    refresh();
}

AppStore::StoreOutcome AppStore::storeRecord(std::string_view key, const std::function<PrayerCore::JSON()>& record,
                                             const platform::UserDefaults::ValueCheck& readable,
                                             void (AppStore::*whenUnreadable)(), const char* notWritten,
                                             bool overUnreadable)
{
    // Both a record that cannot be written as JSON and a write the disk refuses are reported, not passed
    // over: the user would otherwise believe the setting was kept. A write in the background reports
    // through the handler of watchBackgroundWrites().
    std::string bytes;
    try {
        bytes = SharedData::storedJSONText(record());
    } catch (const std::exception& failure) {
        tell(failureText(failure));
        return StoreOutcome::refused;
    }
    try {
        if (!services_.storage.standard) {
            throw std::runtime_error("No folder for the settings was found.");
        }
        // A file or a value damaged since start-up (by another program, a full disk) gets what a damaged
        // one gets at start-up; without this the write below would set it aside and start a new one
        // without a word.
        if (!overUnreadable) {
            const auto stored = services_.storage.standard->lookup(key);
            if (stored.status == platform::UserDefaults::LookupStatus::unreadable) {
                settingsFileUnreadable();
                return StoreOutcome::refused;
            }
            if (stored.value && !readable(*stored.value)) {
                (this->*whenUnreadable)();
                return StoreOutcome::refused;
            }
        }
        // The check goes with the write too: a value damaged after the look above is still kept aside.
        services_.storage.standard->set(key, platform::PropertyListValue::data(bytes), readable);
    } catch (const std::exception& failure) {
        // The alert says what became of the change, then why, with the path and the system's reason.
        tell(translated(notWritten, {{"error", errorText(failure, preferences_.language)}}));
        return StoreOutcome::notWritten;
    }
    return StoreOutcome::stored;
}

void AppStore::resetSettings()
{
    loadFailed_ = false;
    publish(preferences_, AppPreferences());
    try {
        if (services_.storage.standard) {
            // Preferences that do not read go with a copy of the file kept beside the new one.
            services_.storage.standard->remove(SharedData::preferencesKey, SharedData::preferencesValueReads);
        }
    } catch (const std::exception&) {
        // The save below writes the same key and reports a disk that refuses writes.
    }
    publish(errors_, std::vector<std::string>());
    // The user's word: a settings file that cannot be read is kept beside the new one.
    storePreferences(true);
}

} // namespace Orvessa
