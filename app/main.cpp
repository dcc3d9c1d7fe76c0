// The application's entry: one running copy per user, the store, the shell, the event loop.
#include "app/views/shell/OrvessaApp.hpp"
#include "platform/storage/StandardPaths.hpp"
#include "services/desktop/NotificationDBusDeliverer.hpp"
#include "services/desktop/QuitSignals.hpp"
#include "services/desktop/SingleInstance.hpp"
#include "services/desktop/StatusNotifierItem.hpp"

#include "app/DesktopServices.hpp"
#include "app/state/AppStore.hpp"

#include <QApplication>
#include <QSessionManager>

#include <cstdio>

int main(int argc, char** argv)
{
    // A link the desktop opened us with ("orvessa://today"); anything else on the command line is ignored.
    const QString link = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Qt sees no arguments: a word such as "-platform" in a link or a stray argument must not change or
    // stop the program.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("Orvessa"));
    // From here on, a signal to end (logout, shutdown, Ctrl+C) is a Quit like the user's own, so that the
    // writes in flight land; one that comes while the program starts waits until the event loop runs.
    platform::QuitSignals quitSignals;
    // The running copy also holds a lock beside its settings, where a later copy finds it when the socket
    // is out of reach.
    const auto settingsFolder = platform::StandardPaths::defaultsFolder();
    platform::SingleInstance instance(QStringLiteral("orvessa"), QString(),
                                      settingsFolder ? *settingsFolder / "orvessa.lock" : std::filesystem::path());
    // The launcher's activation token goes along with the link, so that the running copy may come to the
    // front on Wayland.
    switch (instance.start(link, 1000, qEnvironmentVariable("XDG_ACTIVATION_TOKEN"))) {
    case platform::SingleInstance::Role::secondary: return 0;
    case platform::SingleInstance::Role::busy:
        // It keeps its socket and stays the one copy; a second one beside it would write the same files.
        std::fprintf(stderr, "Orvessa is already running but does not answer.\n");
        return 1;
    case platform::SingleInstance::Role::running:
        // Its link cannot be handed over; the running copy stays the one that writes the files.
        std::fprintf(stderr, "Orvessa is already running.\n");
        return 1;
    case platform::SingleInstance::Role::failed:
        std::fprintf(stderr, "Orvessa: could not check for a running copy; starting on its own.\n");
        break;
    case platform::SingleInstance::Role::primary: break;
    }

    Orvessa::DesktopServices services;
    Orvessa::AppStore store(services.appServices());

    // The tray item and the notice outlive the shell that uses them.
    platform::StatusNotifierItem trayItem(QDBusConnection::sessionBus(), QStringLiteral("org.orvessa.Orvessa"));
    platform::NotificationDBusDeliverer notices;
    Orvessa::OrvessaApp orvessa(store);
    QObject::connect(&instance, &platform::SingleInstance::messageReceived, &orvessa,
                     [&orvessa](const QString& message, const QString& token) { orvessa.openURL(message, token); });
    QObject::connect(&orvessa, &Orvessa::OrvessaApp::quitRequested, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&quitSignals, &platform::QuitSignals::quitRequested, &orvessa, &Orvessa::OrvessaApp::quit);
    // The session is ending: what is in flight reaches the disk before the session manager may end the
    // process. The application stays until it is told to quit (the logout may still be cancelled).
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &orvessa,
                     [&services](QSessionManager&) { services.finishWrites(); }, Qt::DirectConnection);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &orvessa, [&services] { services.finishWrites(); });
    QObject::connect(&orvessa, &Orvessa::OrvessaApp::backgroundNotice, &orvessa,
                     [&notices](const QString& title, const QString& body) {
                         PrayerCore::NotificationRequest notice;
                         notice.identifier = "orvessa.running-in-background";
                         notice.content = {title.toStdString(), body.toStdString(), false};
                         notice.trigger = PrayerCore::TimeIntervalNotificationTrigger {};
                         notices.deliver(notice, false);
                     });
    orvessa.setStatusNotifierItem(&trayItem);
    quitSignals.start();
    orvessa.start();
    if (!link.isEmpty()) {
        orvessa.openURL(link);
    }
    return application.exec();
}
