// The widget host: shows the Orvessa widgets on the desktop.
//
//   orvessa-widget-host [--gallery] [--extension <bundle folder>]
//
// Without placed widgets (or with --gallery) it opens the gallery to place some. One host runs per user:
// a second start shows the running host's gallery and ends (without a session bus, it says that a host
// runs and ends).
#include "platform/storage/BackgroundWriter.hpp"
#include "services/desktop/MainLoopExecutor.hpp"
#include "services/desktop/NotificationDBusDeliverer.hpp"
#include "services/desktop/QuitSignals.hpp"
#include "services/desktop/SessionLockMonitor.hpp"
#include "services/desktop/WallClockTimer.hpp"
#include "services/desktop/WidgetReloadListener.hpp"
#include "services/desktop/XdgAutostartLoginItem.hpp"
#include "widgets/host/HostInstance.hpp"
#include "widgets/host/PlatformChoice.hpp"
#include "widgets/host/ShownProbe.hpp"
#include "widgets/host/WidgetExtensionLoader.hpp"
#include "widgets/host/WidgetGallery.hpp"
#include "widgets/host/WidgetHost.hpp"

#include <QApplication>
#include <QCommandLineParser>
#include <QSessionManager>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

constexpr const char* autostartEntryFile = "org.orvessa.Orvessa.Widgets.desktop";

// The program's arguments, with the platform the host prefers in front of the user's own (a "-platform"
// given on the command line still decides, as Qt takes the last one). Lives as long as the application.
std::vector<char*> withPreferredPlatform(int argc, char* argv[], std::string& platform)
{
    std::vector<char*> arguments(argv, argv + argc);
    const auto environment = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    if (const auto preferred = WidgetHost::preferredPlatform(environment, WidgetHost::displayAnswers)) {
        platform = *preferred;
        static char option[] = "-platform";
        arguments.insert(arguments.begin() + 1, {option, platform.data()});
    }
    arguments.push_back(nullptr);
    return arguments;
}

int runHost(QApplication& application, bool openGallery, const std::filesystem::path& extensionFolder);

} // namespace

int main(int argc, char* argv[])
{
    // Chosen before the application exists, which loads the platform; the choice goes no further than this
    // process (the application that a widget's link starts makes its own).
    std::string platform;
    std::vector<char*> arguments = withPreferredPlatform(argc, argv, platform);
    int argumentCount = static_cast<int>(arguments.size()) - 1;
    QApplication application(argumentCount, arguments.data());
    QApplication::setApplicationName(QStringLiteral("orvessa-widget-host"));
    // Widgets are tool windows; the host lives as long as it has something to show.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption galleryOption(QStringLiteral("gallery"), QStringLiteral("Open the widget gallery."));
    const QCommandLineOption extensionOption(QStringLiteral("extension"),
                                             QStringLiteral("Load the widget extension in <folder>."),
                                             QStringLiteral("folder"));
    options.addOption(galleryOption);
    options.addOption(extensionOption);
    options.process(application);

    const int code = runHost(application, options.isSet(galleryOption),
                             options.isSet(extensionOption)
                                 ? std::filesystem::path(options.value(extensionOption).toStdString())
                                 : WidgetHost::defaultExtensionFolder());
    // Every placement is on the disk by now. Qt 6.4's Wayland client may hang for good while it takes its
    // connection down (its event thread waits on a read the main thread no longer makes), and a host that
    // does not end holds up the logout: on Wayland it ends here, without that teardown.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

namespace {

int runHost(QApplication& application, bool openGallery, const std::filesystem::path& folder)
{
    // From here on, a signal to end (logout, shutdown, Ctrl+C) ends the host as its last widget's removal
    // does, so that a placement in flight lands; one that comes while it starts waits for the event loop.
    platform::QuitSignals quitSignals;
    // The running host also holds a lock beside its placements, where a later host finds it without the
    // bus. Naming the store writes nothing.
    std::filesystem::path lockFile;
    if (const auto placements = WidgetHost::PlacementStore::standard()) {
        lockFile = placements->defaults().file().parent_path() / "orvessa-widget-host.lock";
    }
    WidgetHost::HostInstance instance(QDBusConnection::sessionBus(), lockFile);
    switch (instance.claim()) {
    case WidgetHost::HostInstance::Claim::first:
        break;
    case WidgetHost::HostInstance::Claim::alone:
        std::fprintf(stderr, "orvessa-widget-host: could not check for another widget host; starting on its own.\n");
        break;
    case WidgetHost::HostInstance::Claim::handedOn:
        return 0;
    case WidgetHost::HostInstance::Claim::noAnswer:
        std::fprintf(stderr, "orvessa-widget-host: another widget host is running but does not answer.\n");
        return 1;
    case WidgetHost::HostInstance::Claim::running:
        std::fprintf(stderr, "orvessa-widget-host: another widget host is already running.\n");
        return 1;
    }

    const WidgetHost::LoadedExtension extension = WidgetHost::loadExtension(folder);
    if (!extension.bundle) {
        std::fprintf(stderr, "orvessa-widget-host: %s\n", qPrintable(extension.error));
        return 1;
    }

    const WidgetHost::Host::AlarmFactory alarms = []() -> std::unique_ptr<platform::WallClockAlarm> {
        try {
            return std::make_unique<platform::WallClockTimer>();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "orvessa-widget-host: %s; a widget changes only when the application reloads it.\n",
                         error.what());
            return nullptr;
        }
    };
    // The autostart entry runs this very program, wherever it was installed.
    auto autostart = std::make_shared<platform::XdgAutostartLoginItem>(
        QCoreApplication::applicationFilePath().toStdString(), autostartEntryFile, "Orvessa Widgets");
    // Placements are saved off the main thread, so dragging a widget never waits on the disk; the host
    // (which holds the writer through its store) finishes the last save before the executor goes.
    platform::MainLoopExecutor executor;
    WidgetHost::Host host(*extension.bundle, std::make_shared<platform::SystemClock>(),
                          WidgetHost::PlacementStore::standard(std::make_shared<platform::BackgroundWriter>(executor)),
                          WidgetHost::openThroughApplication, alarms,
                          std::move(autostart));
    // The host speaks the widgets' language, and tells its failures through the desktop's notifications
    // while no gallery is open.
    host.setLanguageSource([folder] { return WidgetHost::widgetLanguage(folder); });
    host.setNotifier(std::make_shared<platform::NotificationDBusDeliverer>());
    QObject::connect(&host, &WidgetHost::Host::empty, &application, &QApplication::quit);
    QObject::connect(&quitSignals, &platform::QuitSignals::quitRequested, &application, &QApplication::quit);
    // The session is ending: the placements in flight reach the disk before the session manager may end
    // the process (the host stays until it is told to quit, as the logout may still be cancelled).
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &host,
                     [&host](QSessionManager&) { host.finishSaves(); }, Qt::DirectConnection);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &host, &WidgetHost::Host::finishSaves);
    QObject::connect(&instance, &WidgetHost::HostInstance::galleryRequested, &host, &WidgetHost::Host::showGallery);

    platform::WidgetReloadListener reloads;
    QObject::connect(&reloads, &platform::WidgetReloadListener::reloadRequested, &host,
                     &WidgetHost::Host::reloadAllTimelines);
    platform::SessionLockMonitor lock;
    host.setLocked(lock.isLocked());
    QObject::connect(&lock, &platform::SessionLockMonitor::lockedChanged, &host, &WidgetHost::Host::setLocked);

    if (host.restore() == 0 || openGallery) {
        host.showGallery();
    }
    WidgetHost::installShownProbe(host);
    quitSignals.start();
    return QApplication::exec();
}

} // namespace
