/*
 * Launches a widget's link as a detached process, so the host neither waits for the child nor
 * keeps it.
 */
#include "widgets/host/LinkOpener.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace WidgetHost {

void openThroughApplication(const QString& url)
{
    const QFileInfo application(QCoreApplication::applicationDirPath() + QStringLiteral("/Orvessa"));
    // A directory or a non-executable file with that name falls through to xdg-open.
    if (application.isFile() && application.isExecutable()) {
        QProcess::startDetached(application.absoluteFilePath(), {url});
        return;
    }
    QProcess::startDetached(QStringLiteral("xdg-open"), {url});
}

} // namespace WidgetHost
