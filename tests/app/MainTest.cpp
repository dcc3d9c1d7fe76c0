// The application as a program: a signal to end it (the session manager's SIGTERM at logout, systemd's at
// shutdown, Ctrl+C in a terminal) is a Quit, so the records it was writing when the signal came reach the
// disk. The real program runs offscreen, with every folder of its user in a temporary folder.
#include "PrayerCore/Sharing/SharedData.hpp"
#include "app/state/BuildSettings.hpp"
#include "platform/storage/Bundle.hpp"
#include "platform/storage/UserDefaults.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

using namespace PrayerCore;

namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "MainTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

} // namespace

// The first refresh writes the widget record in the background; SIGTERM comes as soon as the program
// listens for a second copy, before its first refresh has run or while that record is still on its way.
// The program ends as its Quit ends it, and the record is on the disk.
TEST(Application, SIGTERMRightAfterStartEndsLikeQuitAndTheFirstRecordIsOnTheDisk)
{
    const QString program = QStringLiteral(ORVESSA_BINARY_DIR "/Orvessa/Orvessa");
    if (!QFileInfo::exists(program)) {
        GTEST_SKIP() << "the application is not built";
    }
    application();
    storage_test::TemporaryFolder home;
    const std::filesystem::path runtime = home.path() / "runtime";
    std::filesystem::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    storage_test::ScopedEnvironment configHome("XDG_CONFIG_HOME", (home.path() / "config").string());
    storage_test::ScopedEnvironment dataHome("XDG_DATA_HOME", (home.path() / "data").string());

    AppPreferences preferences;
    preferences.automaticLocation = false;
    preferences.manualPlace = Place::jakarta();
    const auto standard = platform::UserDefaults::standard(Orvessa::BuildSettings::bundleIdentifier);
    ASSERT_TRUE(standard);
    standard->set(SharedData::preferencesKey,
                  platform::PropertyListValue::data(SharedData::storedJSONText(preferences.toJSON())));

    QProcess orvessa;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(home.path().string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home.path() / "config").string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString((home.path() / "data").string()));
    environment.insert("XDG_CACHE_HOME", QString::fromStdString((home.path() / "cache").string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    // No session bus: nothing of the machine's own session is touched.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString("unix:path=" + (home.path() / "no-bus").string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    orvessa.setProcessEnvironment(environment);
    orvessa.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    orvessa.start(program, {});
    ASSERT_TRUE(orvessa.waitForStarted(20000));

    // The single-instance socket appears once the program is past its start-up checks and catches the
    // signals; the store and its first refresh come after it.
    const QString socket = QString::fromStdString((runtime / "orvessa.socket").string());
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(socket) && orvessa.state() == QProcess::Running && waited.elapsed() < 20000) {
        QThread::msleep(1);
    }
    ASSERT_TRUE(QFileInfo::exists(socket));
    ASSERT_EQ(::kill(static_cast<pid_t>(orvessa.processId()), SIGTERM), 0);

    ASSERT_TRUE(orvessa.waitForFinished(20000));
    EXPECT_EQ(orvessa.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orvessa.exitCode(), 0);
    const auto record = SharedData::readWidget(SharedData::groupDefaults(platform::Bundle(ORVESSA_BINARY_DIR "/Orvessa")));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->place.name, Place::jakarta().name);
}
