#include "app/DesktopServices.hpp"

#include "PrayerCore/Sharing/SharedData.hpp"
#include "app/state/BuildSettings.hpp"
#include "platform/calendar/TimeZone.hpp"
#include "services/desktop/DBusWidgetCenter.hpp"
#include "services/desktop/DesktopNotificationCenter.hpp"
#include "services/desktop/DesktopSystemObservers.hpp"
#include "services/desktop/DesktopWorkspace.hpp"
#include "services/desktop/GazetteerGeocoder.hpp"
#include "services/desktop/MainLoopExecutor.hpp"
#include "services/desktop/NotificationDBusDeliverer.hpp"
#include "services/desktop/QtLocationManager.hpp"
#include "services/desktop/QtTimerService.hpp"
#include "services/desktop/TimedatedZone.hpp"
#include "services/desktop/WallClockTimer.hpp"
#include "services/desktop/XdgAutostartLoginItem.hpp"
#include "platform/storage/BackgroundWriter.hpp"
#include "platform/storage/Bundle.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace Orvessa {

struct DesktopServices::Parts {
    platform::MainLoopExecutor executor;
    // The settings, the widget record and the pending notifications are written off the main thread, one
    // writer per file. Declared after the executor they report to, so that they finish their writes
    // before it goes.
    std::shared_ptr<platform::BackgroundWriter> settingsWriter = std::make_shared<platform::BackgroundWriter>(executor);
    std::shared_ptr<platform::BackgroundWriter> widgetRecordWriter =
        std::make_shared<platform::BackgroundWriter>(executor);
    std::shared_ptr<platform::BackgroundWriter> notificationWriter =
        std::make_shared<platform::BackgroundWriter>(executor);
    // The App Group store as opened for the widget record's writer; its copies share the changes in flight.
    std::optional<platform::UserDefaults> groupStore;
    platform::SystemClock clock;
    platform::QtTimerService timers;
    // Before the observers: its view of timedated's zone is updated before they pass the change on, and
    // it hears of every zone change first (see the constructor), so that the store reads the new zone.
    platform::TimedatedZone systemZone;
    platform::DesktopSystemObservers observers;
    platform::QtLocationManager location;
    platform::GazetteerGeocoder geocoder;
    std::unique_ptr<platform::DesktopNotificationCenter> notifications;
    platform::XdgAutostartLoginItem loginItem;
    platform::DesktopWorkspace workspace;
    platform::DBusWidgetCenter widgets;
    // The notification center looks at its deadlines again whenever time may have jumped.
    std::vector<std::unique_ptr<platform::Subscription>> recheckSubscriptions;

    explicit Parts(std::filesystem::path gazetteer) : geocoder(std::move(gazetteer)) {}
};

namespace {

// The gazetteer in the application's bundle; without a known bundle folder, a path that does not exist,
// so that city search reports its failure and everything else works.
std::filesystem::path gazetteerFile()
{
    const auto bundle = platform::Bundle::main();
    return bundle ? platform::GazetteerGeocoder::bundledFile(bundle->folder()) : std::filesystem::path();
}

} // namespace

DesktopServices::DesktopServices() : parts_(std::make_unique<Parts>(gazetteerFile()))
{
    // The first to hear of a zone change, before the store's own handler asks for the zone.
    parts_->systemZone.follow(parts_->observers);
    parts_->notifications = platform::DesktopNotificationCenter::forDesktop(parts_->clock, parts_->notificationWriter);
    if (!parts_->notifications) {
        // Without a home folder the reminders live in a private temporary folder for this session.
        const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                   .filePath(QStringLiteral("orvessa-%1").arg(QCoreApplication::applicationPid()));
        parts_->notifications = std::make_unique<platform::DesktopNotificationCenter>(
            parts_->clock, folder.toStdString(), std::make_unique<platform::NotificationDBusDeliverer>(),
            std::make_unique<platform::WallClockTimer>(), parts_->notificationWriter);
    }
    platform::DesktopNotificationCenter& center = *parts_->notifications;
    for (platform::SystemEvent event : {platform::SystemEvent::didWake, platform::SystemEvent::clockChanged,
                                        platform::SystemEvent::timeZoneChanged}) {
        parts_->recheckSubscriptions.push_back(parts_->observers.observe(event, [&center] { center.recheck(); }));
    }
}

DesktopServices::~DesktopServices() = default;

void DesktopServices::finishWrites()
{
    for (const auto& writer : {parts_->settingsWriter, parts_->widgetRecordWriter, parts_->notificationWriter}) {
        writer->flush();
    }
}

AppServices DesktopServices::appServices()
{
    AppStorage storage;
    storage.bundleIdentifier = std::string(BuildSettings::bundleIdentifier);
    if (const auto bundle = platform::Bundle::main()) {
        if (auto identifier = bundle->bundleIdentifier()) {
            storage.bundleIdentifier = std::move(identifier);
        }
    }
    Parts& p = *parts_;
    storage.standard = platform::UserDefaults::standard(*storage.bundleIdentifier);
    if (storage.standard) {
        storage.standard = storage.standard->writingInBackground(p.settingsWriter);
    }
    storage.suiteNamed = [](const std::string& domain) { return platform::UserDefaults::named(domain); };
    // Looked up anew each time, as the widgets' own lookup is; the store that comes back is always the same
    // one for the same file, so that a record in flight is never missed.
    storage.groupDefaults = [&p]() -> std::optional<platform::UserDefaults> {
        auto group = PrayerCore::SharedData::groupDefaults();
        if (!group) {
            return std::nullopt;
        }
        if (!p.groupStore || p.groupStore->file() != group->file()) {
            p.groupStore = group->writingInBackground(p.widgetRecordWriter);
        }
        return p.groupStore;
    };
    return AppServices {p.clock, p.timers, p.observers, p.location, p.geocoder, *p.notifications,
                        p.loginItem, p.workspace, p.widgets, p.executor, std::move(storage),
                        [&p] { return p.systemZone.currentIdentifier(); }};
}

} // namespace Orvessa
