/*
 * Starts a settings program of the desktop: either its notification settings or its general
 * settings. Each public entry point builds a fixed table of candidate programs. ordered moves the
 * running desktop's candidates to the front, and startFirst tries them in that order until one is
 * found and starts.
 */
#include "services/desktop/DesktopWorkspace.hpp"

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Which desktop each command belongs to, as $XDG_CURRENT_DESKTOP names it.
struct Candidate {
    const char* desktop;
    DesktopWorkspace::Command command;
};

// Moves the candidates whose desktop appears in the colon-separated list to the front, ignoring
// case and keeping table order within each group. For example, "ubuntu:GNOME" gives ["ubuntu",
// "gnome"], so gnome-control-center comes first and the rest follow as listed. An empty list keeps
// the table order.
std::vector<DesktopWorkspace::Command> ordered(std::vector<Candidate> candidates, const QString& currentDesktop)
{
    const QStringList running = currentDesktop.toLower().split(u':', Qt::SkipEmptyParts);
    std::stable_partition(candidates.begin(), candidates.end(), [&](const Candidate& candidate) {
        return running.contains(QString::fromLatin1(candidate.desktop).toLower());
    });
    std::vector<DesktopWorkspace::Command> commands;
    for (auto& candidate : candidates)
        commands.push_back(std::move(candidate.command));
    return commands;
}

} // namespace

DesktopWorkspace::DesktopWorkspace()
    : DesktopWorkspace({}, qEnvironmentVariable("XDG_CURRENT_DESKTOP"))
{
}

DesktopWorkspace::DesktopWorkspace(QStringList searchPaths, QString currentDesktop)
    : searchPaths_(std::move(searchPaths)), currentDesktop_(std::move(currentDesktop))
{
}

std::vector<DesktopWorkspace::Command> DesktopWorkspace::notificationSettingsCommands() const
{
    // KDE is listed twice so that systemsettings is tried before systemsettings5.
    return ordered({{"GNOME", {"gnome-control-center", {"notifications"}}},
                    {"KDE", {"systemsettings", {"kcm_notifications"}}},
                    {"KDE", {"systemsettings5", {"kcm_notifications"}}},
                    {"XFCE", {"xfce4-notifyd-config", {}}},
                    {"X-Cinnamon", {"cinnamon-settings", {"notifications"}}},
                    {"MATE", {"mate-notification-properties", {}}}},
                   currentDesktop_);
}

std::vector<DesktopWorkspace::Command> DesktopWorkspace::systemSettingsCommands() const
{
    return ordered({{"GNOME", {"gnome-control-center", {}}},
                    {"KDE", {"systemsettings", {}}},
                    {"KDE", {"systemsettings5", {}}},
                    {"XFCE", {"xfce4-settings-manager", {}}},
                    {"X-Cinnamon", {"cinnamon-settings", {}}},
                    {"MATE", {"mate-control-center", {}}}},
                   currentDesktop_);
}

bool DesktopWorkspace::openNotificationSettings()
{
    return startFirst(notificationSettingsCommands());
}

bool DesktopWorkspace::openSystemSettings()
{
    return startFirst(systemSettingsCommands());
}

bool DesktopWorkspace::startFirst(const std::vector<Command>& commands) const
{
    for (const Command& command : commands) {
        // With searchPaths_ empty, Qt searches PATH.
        const QString path = QStandardPaths::findExecutable(command.program, searchPaths_);
        if (path.isEmpty())
            continue;
        // A program that is found but fails to start does not end the search; the next candidate
        // is tried.
        if (QProcess::startDetached(path, command.arguments))
            return true;
    }
    // Reached when no candidate was both found and started.
    return false;
}

} // namespace platform
