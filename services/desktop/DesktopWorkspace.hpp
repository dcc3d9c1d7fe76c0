#pragma once

#include "services/interfaces/Workspace.hpp"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// Opens the desktop's settings program: GNOME Settings, KDE System Settings, or the settings programs
// of Xfce, Cinnamon and MATE, whichever is installed, the running desktop's own first. Each is started
// detached with fixed arguments and never through a shell.
class DesktopWorkspace final : public Workspace {
public:
    struct Command {
        QString program;
        QStringList arguments;
    };

    // Looks programs up in PATH, ordered for $XDG_CURRENT_DESKTOP.
    DesktopWorkspace();
    // Looks programs up in `searchPaths` only (none: PATH), ordered for `currentDesktop` (the form of
    // $XDG_CURRENT_DESKTOP, a colon-separated list).
    DesktopWorkspace(QStringList searchPaths, QString currentDesktop);

    bool openNotificationSettings() override;
    bool openSystemSettings() override;

    // The candidates in the order they are tried.
    std::vector<Command> notificationSettingsCommands() const;
    std::vector<Command> systemSettingsCommands() const;

private:
    bool startFirst(const std::vector<Command>& commands) const;

    QStringList searchPaths_;
    QString currentDesktop_;
};

} // namespace platform
