// The application's entry: one running copy per user, the store, the shell, the event loop.
#include "app/views/shell/OrvessaApp.hpp"
#include "services/desktop/SingleInstance.hpp"

#include "app/DesktopServices.hpp"
#include "app/state/AppStore.hpp"

#include <QApplication>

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
    platform::SingleInstance instance;
    switch (instance.start(link)) {
    case platform::SingleInstance::Role::secondary: return 0;
    case platform::SingleInstance::Role::failed:
        std::fprintf(stderr, "Orvessa: could not check for a running copy; starting on its own.\n");
        break;
    case platform::SingleInstance::Role::primary: break;
    }

    Orvessa::DesktopServices services;
    Orvessa::AppStore store(services.appServices());

    Orvessa::OrvessaApp orvessa(store);
    QObject::connect(&instance, &platform::SingleInstance::messageReceived, &orvessa,
                     [&orvessa](const QString& message) { orvessa.openURL(message); });
    orvessa.start();
    if (!link.isEmpty()) {
        orvessa.openURL(link);
    }
    return application.exec();
}
