// MINIMAL STAND-INS, to be replaced by the real desktop services of platform/desktop.
#include "app/ServicesStandIn.hpp"

#include "PrayerCore/Sharing/SharedData.hpp"
#include "platform/calendar/TimeZone.hpp"
#include "platform/storage/Bundle.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <stdexcept>

namespace Orvessa::StandIn {

namespace {

// Runs jobs on the Qt main loop, in order. Jobs still queued when the application object goes are
// destroyed with it, unrun.
class MainLoopExecutor final : public platform::Executor {
public:
    // Queued on the application object, so the job runs later on that object's thread when its
    // event loop reaches it, never inside post itself, and jobs run in the order they were posted.
    void post(Job job) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(job), Qt::QueuedConnection);
    }
};

class TimerSubscription final : public platform::Subscription {
public:
    explicit TimerSubscription(QTimer* timer) : timer_(timer) {}
    // The QPointer empties itself if the timer is destroyed elsewhere first, so this delete then
    // does nothing.
    ~TimerSubscription() override { delete timer_; }

private:
    QPointer<QTimer> timer_;
};

class QtTimers final : public platform::TimerService {
public:
    std::unique_ptr<platform::Subscription> every(double seconds, std::function<void()> fire) override
    {
        // The timer has no parent, so the subscription is its only owner; destroying the
        // subscription is what stops the callbacks.
        auto* timer = new QTimer;
        // Seconds become whole milliseconds, truncated: 60.0 gives 60000, while 0.0004 gives 0, a
        // timer that fires each time the event loop is otherwise idle.
        timer->setInterval(static_cast<int>(seconds * 1000));
        // No context object is given, so fire runs on the timer's thread for as long as the timer
        // lives.
        QObject::connect(timer, &QTimer::timeout, std::move(fire));
        timer->start();
        return std::make_unique<TimerSubscription>(timer);
    }
};

// A subscription with nothing to cancel.
class NoSubscription final : public platform::Subscription {};

class NoObservers final : public platform::SystemObservers {
public:
    // The callback is dropped at once and is never called.
    std::unique_ptr<platform::Subscription> observe(platform::SystemEvent, std::function<void()>) override
    {
        return std::make_unique<NoSubscription>();
    }
};

class NoLocation final : public platform::LocationManager {
public:
    bool locationServicesEnabled() const override { return false; }
    int authorizationStatus() const override
    {
        // Always restricted, whatever was requested; the requests below do nothing and no delegate
        // is kept, so no location answer ever arrives.
        return static_cast<int>(platform::LocationAuthorizationStatus::restricted);
    }
    void setDelegate(platform::LocationManagerDelegate*) override {}
    void setDesiredAccuracy(double) override {}
    void requestWhenInUseAuthorization() override {}
    void requestLocation() override {}
};

class NoGeocoder final : public platform::Geocoder {
public:
    // Both lookups complete at once with no placemarks.
    platform::Task<std::vector<platform::Placemark>> reverseGeocodeLocation(platform::Location) override
    {
        co_return std::vector<platform::Placemark> {};
    }
    platform::Task<std::vector<platform::Placemark>> geocodeAddressString(std::string) override
    {
        co_return std::vector<platform::Placemark> {};
    }
    void cancelGeocode() override {}
};

class NoNotifications final : public platform::UserNotificationCenter {
public:
    void setDelegate(platform::UserNotificationCenterDelegate*) override {}
    // Added requests are not kept, so this stays empty after any add.
    platform::Task<std::vector<PrayerCore::NotificationRequest>> pendingNotificationRequests() override
    {
        co_return std::vector<PrayerCore::NotificationRequest> {};
    }
    platform::Task<void> add(PrayerCore::NotificationRequest) override { co_return; }
    void removePendingNotificationRequests(const std::vector<std::string>&) override {}
    platform::Task<PrayerCore::NotificationAuthorizationStatus> currentAuthorizationStatus() override
    {
        // Always denied, and requestAuthorization answers false, so asking never changes the
        // status.
        co_return PrayerCore::NotificationAuthorizationStatus::denied;
    }
    platform::Task<bool> requestAuthorization(PrayerCore::NotificationAuthorizationOptions) override
    {
        co_return false;
    }
};

class NoLoginItem final : public platform::LoginItemService {
public:
    // Registering fails with runtime_error while status keeps answering notRegistered.
    void registerItem() override { throw std::runtime_error("Launch at login is not available yet."); }
    void unregisterItem() override {}
    platform::LoginItemStatus status() const override { return platform::LoginItemStatus::notRegistered; }
};

class NoWorkspace final : public platform::Workspace {
public:
    bool openNotificationSettings() override { return false; }
    bool openSystemSettings() override { return false; }
};

class NoWidgets final : public platform::WidgetCenter {
public:
    void reloadAllTimelines() override {}
};

} // namespace

// Held behind a pointer so that the references handed out in AppServices stay valid for the life
// of Services; members are destroyed in reverse order, the executor first.
struct Services::Parts {
    platform::SystemClock clock;
    QtTimers timers;
    NoObservers observers;
    NoLocation location;
    NoGeocoder geocoder;
    NoNotifications notifications;
    NoLoginItem loginItem;
    NoWorkspace workspace;
    NoWidgets widgets;
    MainLoopExecutor executor;
};

Services::Services() : parts_(std::make_unique<Parts>()) {}
// Defaulted here, where Parts is complete, as unique_ptr needs to delete it.
Services::~Services() = default;

AppServices Services::services()
{
    AppStorage storage;
    const auto bundle = platform::Bundle::main();
    // Empty when there is no bundle or it names no identifier.
    storage.bundleIdentifier = bundle ? bundle->bundleIdentifier() : std::nullopt;
    // The build's identifier names the standard store only; storage.bundleIdentifier itself stays
    // empty in that case.
    storage.standard = platform::UserDefaults::standard(storage.bundleIdentifier.value_or(ORVESSA_BUNDLE_IDENTIFIER));
    storage.suiteNamed = [](const std::string& domain) { return platform::UserDefaults::named(domain); };
    // Looked up anew on every call, with nothing cached between calls.
    storage.groupDefaults = [] { return PrayerCore::SharedData::groupDefaults(); };
    Parts& p = *parts_;
    // The zone is read afresh from the system each time this is called.
    return AppServices {p.clock,     p.timers,        p.observers, p.location, p.geocoder,
                        p.notifications, p.loginItem, p.workspace, p.widgets,  p.executor,
                        std::move(storage), [] { return platform::TimeZone::current().identifier(); }};
}

} // namespace Orvessa::StandIn
