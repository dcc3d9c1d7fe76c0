#pragma once

// Test doubles of every service the store is given, and a fixture that builds a store on them with its
// records in a temporary folder. Time moves only when a test moves it.
#include "app/state/AppStore.hpp"

#include "PrayerCore/Flight/AirportCatalog.hpp"
#include "PrayerCore/Sharing/SharedData.hpp"
#include "platform/storage/BackgroundWriter.hpp"
#include "platform/storage/StorageError.hpp"
#include "platform/tasks/Continuation.hpp"
#include "platform/tasks/ManualExecutor.hpp"
#include "tests/PrayerCore/Reminders/NotificationCenterDouble.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"

#include <QCoreApplication>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AppStoreTesting {

using namespace PrayerCore;
using Orvessa::AppMessage;
using Orvessa::AppStore;

class FakeClock final : public platform::Clock {
public:
    Heliq::Date current;
    Heliq::Date now() const override { return current; }
};

// Registrations that tests fire by hand.
class FakeSubscription final : public platform::Subscription {
public:
    explicit FakeSubscription(std::function<void()> onEnd) : onEnd_(std::move(onEnd)) {}
    ~FakeSubscription() override { onEnd_(); }

private:
    std::function<void()> onEnd_;
};

class FakeTimers final : public platform::TimerService {
public:
    std::function<void()> fire;
    double interval = 0;
    std::unique_ptr<platform::Subscription> every(double seconds, std::function<void()> callback) override
    {
        interval = seconds;
        fire = std::move(callback);
        return std::make_unique<FakeSubscription>([this] { fire = nullptr; });
    }
};

class FakeObservers final : public platform::SystemObservers {
public:
    std::vector<platform::SystemEvent> order;
    std::map<platform::SystemEvent, std::function<void()>> handlers;
    std::unique_ptr<platform::Subscription> observe(platform::SystemEvent event, std::function<void()> handler) override
    {
        order.push_back(event);
        handlers[event] = std::move(handler);
        return std::make_unique<FakeSubscription>([this, event] { handlers.erase(event); });
    }
    void send(platform::SystemEvent event)
    {
        if (handlers.count(event)) {
            handlers[event]();
        }
    }
};

class FakeLocationManager final : public platform::LocationManager {
public:
    bool servicesEnabled = true;
    int status = static_cast<int>(platform::LocationAuthorizationStatus::authorizedAlways);
    platform::LocationManagerDelegate* delegate = nullptr;
    double accuracy = 0;
    int locationRequests = 0;
    int permissionRequests = 0;
    // Runs on each request for permission: the desktop's manager answers one without asking anybody.
    std::function<void()> onPermissionRequest;

    bool locationServicesEnabled() const override { return servicesEnabled; }
    int authorizationStatus() const override { return status; }
    void setDelegate(platform::LocationManagerDelegate* d) override { delegate = d; }
    void setDesiredAccuracy(double metres) override { accuracy = metres; }
    void requestWhenInUseAuthorization() override
    {
        ++permissionRequests;
        if (onPermissionRequest) {
            onPermissionRequest();
        }
    }
    void requestLocation() override { ++locationRequests; }

    void changeAuthorization(platform::LocationAuthorizationStatus value)
    {
        status = static_cast<int>(value);
        delegate->locationManagerDidChangeAuthorization(*this);
    }
    void answer(std::vector<platform::Location> locations) { delegate->locationManagerDidUpdateLocations(*this, locations); }
    void fail() { delegate->locationManagerDidFailWithError(*this, "no fix"); }
};

// Holds every lookup until the test answers it: reverse lookups in `waiting`, city searches in `searches`
// (with their queries in `queries` and locales in `locales`, in the same order).
class FakeGeocoder final : public platform::Geocoder {
public:
    std::deque<platform::Continuation<std::vector<platform::Placemark>>> waiting;
    std::deque<platform::Continuation<std::vector<platform::Placemark>>> searches;
    std::vector<std::string> queries;
    std::vector<std::string> locales;
    int cancels = 0;

    platform::Task<std::vector<platform::Placemark>> reverseGeocodeLocation(platform::Location) override
    {
        auto start = [this](platform::Continuation<std::vector<platform::Placemark>> done) { waiting.push_back(done); };
        co_return co_await platform::withContinuation<std::vector<platform::Placemark>>(start);
    }
    platform::Task<std::vector<platform::Placemark>> geocodeAddressString(std::string query, std::string locale) override
    {
        queries.push_back(query);
        locales.push_back(locale);
        auto start = [this](platform::Continuation<std::vector<platform::Placemark>> done) { searches.push_back(done); };
        co_return co_await platform::withContinuation<std::vector<platform::Placemark>>(start);
    }
    void cancelGeocode() override { ++cancels; }

    void answer(std::size_t index, std::vector<platform::Placemark> placemarks)
    {
        waiting.at(index).resume(std::move(placemarks));
    }
    void answerSearch(std::size_t index, std::vector<platform::Placemark> placemarks)
    {
        searches.at(index).resume(std::move(placemarks));
    }
    void failSearch(std::size_t index)
    {
        searches.at(index).resumeThrowing(std::make_exception_ptr(
            platform::GeocodingError(platform::GeocodingError::Code::failed, "The gazetteer could not be read.")));
    }
    void failAt(std::size_t index)
    {
        waiting.at(index).resumeThrowing(std::make_exception_ptr(
            platform::GeocodingError(platform::GeocodingError::Code::failed, "lookup failed")));
    }
};

// The notification center double behind the application's center interface.
class FakeNotificationCenter final : public platform::UserNotificationCenter {
public:
    PrayerCoreTesting::NotificationCenterDouble center;
    platform::UserNotificationCenterDelegate* delegate = nullptr;
    int statusReads = 0;

    void setDelegate(platform::UserNotificationCenterDelegate* d) override { delegate = d; }
    platform::Task<std::vector<NotificationRequest>> pendingNotificationRequests() override
    {
        co_return co_await center.pendingNotificationRequests();
    }
    platform::Task<void> add(NotificationRequest request) override { co_await center.add(std::move(request)); }
    void removePendingNotificationRequests(const std::vector<std::string>& identifiers) override
    {
        center.removePendingNotificationRequests(identifiers);
    }
    platform::Task<NotificationAuthorizationStatus> currentAuthorizationStatus() override
    {
        ++statusReads;
        co_return co_await center.currentAuthorizationStatus();
    }
    platform::Task<bool> requestAuthorization(NotificationAuthorizationOptions options) override
    {
        co_return co_await center.requestAuthorization(options);
    }
};

class FakeLoginItem final : public platform::LoginItemService {
public:
    platform::LoginItemStatus current = platform::LoginItemStatus::notRegistered;
    platform::LoginItemStatus afterRegister = platform::LoginItemStatus::enabled;
    bool fails = false;
    // Thrown by registerItem() instead, as a desktop's autostart file that cannot be written is.
    std::optional<platform::StorageError> storageFailure;
    void registerItem() override
    {
        if (storageFailure) throw *storageFailure;
        if (fails) throw std::runtime_error("The login item could not be registered.");
        current = afterRegister;
    }
    void unregisterItem() override
    {
        if (fails) throw std::runtime_error("The login item could not be removed.");
        current = platform::LoginItemStatus::notRegistered;
    }
    platform::LoginItemStatus status() const override { return current; }
};

class FakeWorkspace final : public platform::Workspace {
public:
    bool notificationSettingsOpen = true;
    std::vector<std::string> opened;
    bool openNotificationSettings() override
    {
        opened.push_back("notifications");
        return notificationSettingsOpen;
    }
    bool systemSettingsOpen = true;
    bool openSystemSettings() override
    {
        opened.push_back("system");
        return systemSettingsOpen;
    }
};

class FakeWidgetCenter final : public platform::WidgetCenter {
public:
    int reloads = 0;
    void reloadAllTimelines() override { ++reloads; }
};

// Everything a store needs, with its records in a temporary folder.
struct StoreHarness {
    storage_test::TemporaryFolder folder;
    // First, so that it outlives the doubles that hold tasks waiting on it.
    platform::ManualExecutor executor;
    FakeClock clock;
    FakeTimers timers;
    FakeObservers observers;
    FakeLocationManager location;
    FakeGeocoder geocoder;
    FakeNotificationCenter notifications;
    // Another center for the store instead of `notifications` (set before makeStore(); must outlive the
    // store), for tests that run the store on a real center.
    platform::UserNotificationCenter* notificationCenter = nullptr;
    FakeLoginItem loginItem;
    FakeWorkspace workspace;
    FakeWidgetCenter widgets;
    bool groupAvailable = true;
    std::string zone = "Asia/Jakarta";
    std::optional<std::string> bundleIdentifier = std::string("org.orvessa.Orvessa");

    StoreHarness() { clock.current = Heliq::Date::since1970(1741500000); /* 2025-03-09 06:00:00 UTC */ }

    platform::UserDefaults standard() const { return platform::UserDefaults(folder.path() / "standard.plist"); }
    platform::UserDefaults suite(const std::string& domain) const
    {
        return platform::UserDefaults(folder.path() / (domain + ".plist"));
    }
    platform::UserDefaults group() const { return platform::UserDefaults(folder.path() / "group.plist"); }

    // Set before makeStore(): the settings and the widget record are written in the background, as in the
    // application, each write taking this much longer, as on a slow disk.
    std::optional<std::chrono::milliseconds> backgroundWrites;
    std::shared_ptr<platform::BackgroundWriter> standardWriter;
    std::shared_ptr<platform::BackgroundWriter> groupWriter;
    std::optional<platform::UserDefaults> backgroundStandard;
    std::optional<platform::UserDefaults> backgroundGroup;

    Orvessa::AppServices services()
    {
        if (backgroundWrites && !standardWriter) {
            const platform::BackgroundWriter::Options options {.syncDelay = *backgroundWrites};
            standardWriter = std::make_shared<platform::BackgroundWriter>(executor, options);
            groupWriter = std::make_shared<platform::BackgroundWriter>(executor, options);
            backgroundStandard = standard().writingInBackground(standardWriter);
            backgroundGroup = group().writingInBackground(groupWriter);
        }
        Orvessa::AppStorage storage;
        storage.standard = backgroundStandard ? *backgroundStandard : standard();
        storage.bundleIdentifier = bundleIdentifier;
        storage.suiteNamed = [this](const std::string& domain) { return std::optional(suite(domain)); };
        storage.groupDefaults = [this]() -> std::optional<platform::UserDefaults> {
            if (!groupAvailable) return std::nullopt;
            return backgroundGroup ? *backgroundGroup : group();
        };
        platform::UserNotificationCenter& center = notificationCenter ? *notificationCenter : notifications;
        return Orvessa::AppServices {clock, timers, observers, location, geocoder, center, loginItem,
                                     workspace, widgets, executor, std::move(storage),
                                     [this] { return zone; }};
    }

    std::unique_ptr<AppStore> makeStore()
    {
        auto store = std::make_unique<AppStore>(services());
        executor.runAll();
        return store;
    }

    // Runs every task step that is ready, answering the notification center as it goes.
    void settle()
    {
        for (int round = 0; round < 100; ++round) {
            executor.runAll();
            if (!notifications.center.answerNext() && executor.pendingCount() == 0) {
                return;
            }
        }
    }

    // Waits until every record asked for is written and what the store hears of it has run, also the
    // writes that hearing leads to (a flight refused refreshes, which writes the widgets' record again).
    void finishWrites()
    {
        for (int round = 0; round < 10; ++round) {
            for (const auto& writer : {standardWriter, groupWriter}) {
                if (writer) {
                    writer->flush();
                }
            }
            if (executor.pendingCount() == 0) {
                return;
            }
            settle();
        }
    }

    // Moves the settings into a folder of their own, reached through a link where the store looks for
    // them, so that a test can close that folder to new files while the widgets' record stays writable.
    // Call before anything is stored.
    std::filesystem::path settingsFolderOfTheirOwn()
    {
        const std::filesystem::path settings = folder.path() / "settings";
        std::filesystem::create_directory(settings);
        std::filesystem::create_symlink(settings / "standard.plist", standard().file());
        return settings;
    }

    void storePreferences(const AppPreferences& preferences)
    {
        standard().set(SharedData::preferencesKey,
                       platform::PropertyListValue::data(SharedData::storedJSONText(preferences.toJSON())));
    }
};

inline Place manualJakarta()
{
    Place place = Place::jakarta();
    return place;
}

inline AppPreferences manualPreferences(const Place& place = manualJakarta())
{
    AppPreferences preferences;
    preferences.automaticLocation = false;
    preferences.manualPlace = place;
    return preferences;
}

// A CGK -> JED flight leaving at `departure`.
inline FlightPlan jakartaToJeddah(Heliq::Date departure, double hours = 9.0)
{
    FlightPlan plan;
    plan.id = UUID::random();
    plan.departureAirport = *AirportCatalog::airport("CGK");
    plan.arrivalAirport = *AirportCatalog::airport("JED");
    plan.departure = departure;
    plan.arrival = departure + hours * 3600;
    return plan;
}

// Qt needs an application object for QObject signals in some configurations; one per test program.
inline QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

} // namespace AppStoreTesting
