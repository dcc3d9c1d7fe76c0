/*
 * Tests which settings program DesktopWorkspace starts, and with what arguments, given the folders
 * it searches and the desktop name. Each installed program is a small shell script that records
 * its own name and arguments in a file named started beside it. The test waits for that file to
 * appear.
 */
#include "services/desktop/DesktopWorkspace.hpp"

#include "QtTestSupport.hpp"

#include <QFile>
#include <QTemporaryDir>

#include <vector>

using platform::DesktopWorkspace;

namespace {

// A stand-in settings program that writes its name and arguments into a file beside it.
void makeProgram(const QString& folder, const QString& name)
{
    QFile file(folder + u'/' + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // printf without a newline, so the record is exactly the name, a space and the arguments; with
    // no arguments it ends in a space.
    file.write("#!/bin/sh\nprintf '%s' \"$(basename \"$0\") $*\" > \"$(dirname \"$0\")/started\"\n");
    file.close();
    // Owner execute permission lets the script run when the workspace starts it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString started(const QString& folder)
{
    QFile file(folder + QStringLiteral("/started"));
    // Empty until the script has run and written the file.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(DesktopWorkspace, StartsTheFirstSettingsProgramThatExistsWithFixedArguments)
{
    struct Case {
        QStringList installed;
        QString desktop;
        bool notifications;
        QString expected;
    };
    const std::vector<Case> cases = {
        {{"gnome-control-center"}, "GNOME", true, "gnome-control-center notifications"},
        {{"gnome-control-center"}, "GNOME", false, "gnome-control-center "},
        {{"systemsettings"}, "KDE", true, "systemsettings kcm_notifications"},
        // Both installed: the running desktop's own program first.
        {{"gnome-control-center", "systemsettings"}, "KDE", true, "systemsettings kcm_notifications"},
        {{"gnome-control-center", "systemsettings"}, "ubuntu:GNOME", true, "gnome-control-center notifications"},
        {{"xfce4-settings-manager"}, "XFCE", false, "xfce4-settings-manager "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString() + " on " + c.desktop.toStdString());
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        for (const QString& program : c.installed)
            makeProgram(folder.path(), program);
        // The temporary folder is the only place searched, so only the programs made for this case
        // can be found.
        DesktopWorkspace workspace({folder.path()}, c.desktop);
        EXPECT_TRUE(c.notifications ? workspace.openNotificationSettings() : workspace.openSystemSettings());
        // The program is started, not waited for, so its record appears some time after the call
        // returns.
        ASSERT_TRUE(waitUntil([&] { return !started(folder.path()).isEmpty(); }));
        EXPECT_EQ(started(folder.path()), c.expected);
    }
}

// With nothing installed both calls report failure instead of starting anything.
TEST(DesktopWorkspace, ReportsFailureWhenNoSettingsProgramExists)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    DesktopWorkspace workspace({folder.path()}, QStringLiteral("GNOME"));
    EXPECT_FALSE(workspace.openNotificationSettings());
    EXPECT_FALSE(workspace.openSystemSettings());
}
