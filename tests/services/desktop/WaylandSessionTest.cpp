// The application in a Wayland session, as Debian's GNOME starts one: weston stands in for the desktop and
// a private bus with a panel's StatusNotifierWatcher for its top bar. What the compositor shows is read
// from its scene graph (weston-debug), the one place that tells it. Without a screen weston has no
// keyboard either; where the focus matters, it runs in a window of a private X server (Xvfb), whose
// keyboard it takes as its seat.
#include "tests/platform/storage/TemporaryFolder.hpp"
#include "tests/services/desktop/PrivateBus.hpp"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "WaylandSessionTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// A window of the desktop shell's normal layer, as the compositor shows it (its frame included).
struct Toplevel {
    qint64 pid = 0;
    QString title;
    QString appId;
    QRect frame;
};

// The output and the windows on it, the topmost first.
struct Scene {
    QRect output;
    std::vector<Toplevel> toplevels;

    std::vector<Toplevel> of(qint64 pid) const
    {
        std::vector<Toplevel> result;
        for (const Toplevel& toplevel : toplevels) {
            if (toplevel.pid == pid) {
                result.push_back(toplevel);
            }
        }
        return result;
    }
};

// weston's text: "position: (x1, y1) -> (x2, y2)" after each output and each view.
QRect rectangle(const QRegularExpressionMatch& match, int first)
{
    const auto at = [&](int i) { return match.captured(first + i).toInt(); };
    return QRect(QPoint(at(0), at(1)), QPoint(at(2) - 1, at(3) - 1));
}

Scene parseScene(const QString& text)
{
    Scene scene;
    static const QRegularExpression output(
        QStringLiteral(R"(Output 0 [^\n]*:\n\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\))"));
    if (const auto match = output.match(text); match.hasMatch()) {
        scene.output = rectangle(match, 1);
    }
    static const QRegularExpression view(QStringLiteral(
        R"(View \d+ \(role xdg_toplevel, PID (\d+), [^\n]*top-level window '([^\n]*)' of ([^\n]*), 0x[0-9a-f]+\):\n)"
        R"(\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\))"));
    for (auto it = view.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        scene.toplevels.push_back({match.captured(1).toLongLong(), match.captured(2), match.captured(3), rectangle(match, 4)});
    }
    return scene;
}

// An X server of the test's own, on a display number it picks and tells once it takes clients.
class PrivateXServer {
public:
    PrivateXServer()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        int ends[2];
        if (program.isEmpty() || ::pipe2(ends, O_CLOEXEC) != 0) {
            return;
        }
        // The server writes its display's number into the pipe's write end, kept open across exec.
        const int tell = ends[1];
        server_.setChildProcessModifier([tell] { ::fcntl(tell, F_SETFD, 0); });
        server_.start(program, {"-displayfd", QString::number(tell), "-nolisten", "tcp", "-screen", "0", "1400x1000x24"});
        ::close(ends[1]);
        QByteArray number;
        pollfd entry {ends[0], POLLIN, 0};
        char byte = 0;
        while (::poll(&entry, 1, 20000) == 1 && ::read(ends[0], &byte, 1) == 1 && byte != '\n') {
            number += byte;
        }
        ::close(ends[0]);
        if (byte == '\n' && !number.isEmpty()) {
            display_ = QStringLiteral(":") + QString::fromLatin1(number);
        }
    }
    ~PrivateXServer()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            server_.waitForFinished(20000);
        }
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // ":<number>"; empty when Xvfb is not installed or did not come up.
    const QString& display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

class WaylandSessionTest : public ::testing::Test {
protected:
    storage_test::TemporaryFolder home;
    QProcessEnvironment environment;
    QProcess weston;
    QString westonDebug;
    std::unique_ptr<PrivateXServer> xServer;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<AcceptingWatcher> watcher;
    QDBusConnection panel {QString()};
    QProcess orvessa;

    QString path(const char* name) const { return QString::fromStdString((home.path() / name).string()); }

    // Starts weston without a screen, or with a keyboard in a window of a private X server; false (with
    // the reason in `skip`) where it cannot run here.
    enum class Seat { none, keyboard };
    bool startCompositor(QString& skip, Seat seat = Seat::none)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("weston"));
        westonDebug = QStandardPaths::findExecutable(QStringLiteral("weston-debug"));
        if (program.isEmpty() || westonDebug.isEmpty()) {
            skip = QStringLiteral("weston is not installed (scripts/deps.sh installs it)");
            return false;
        }
        ::mkdir(path("runtime").toLocal8Bit().constData(), 0700);
        environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert("HOME", path(""));
        environment.insert("XDG_RUNTIME_DIR", path("runtime"));
        environment.insert("XDG_CONFIG_HOME", path("config"));
        environment.insert("XDG_DATA_HOME", path("data"));
        environment.insert("XDG_CACHE_HOME", path("cache"));
        environment.insert("XDG_SESSION_TYPE", "wayland");
        environment.insert("WAYLAND_DISPLAY", "orvessa-test");
        // Qt's Wayland support leaves a few of the Wayland library's objects behind at its end, in any
        // program; the leak checker of the sanitizer build is told so (other builds ignore this).
        QFile suppressions(path("leaks.supp"));
        suppressions.open(QIODevice::WriteOnly);
        suppressions.write("leak:libwayland-client.so\n");
        suppressions.close();
        const QString leakOptions = environment.value("LSAN_OPTIONS");
        environment.insert("LSAN_OPTIONS", (leakOptions.isEmpty() ? QString() : leakOptions + ":")
                                               + "suppressions=" + path("leaks.supp"));
        weston.setProcessEnvironment(environment);
        weston.setProcessChannelMode(QProcess::MergedChannels);
        weston.setStandardOutputFile(path("weston.log"));
        // --debug lets weston-debug read the scene graph.
        QStringList arguments {"--backend=headless-backend.so", "--socket=orvessa-test", "--width=1400",
                               "--height=1000", "--debug", "--idle-time=0"};
        if (seat == Seat::keyboard) {
            xServer = std::make_unique<PrivateXServer>();
            if (xServer->display().isEmpty()) {
                skip = QStringLiteral("Xvfb is not installed or did not start (scripts/deps.sh installs it)");
                return false;
            }
            QProcessEnvironment nested = environment;
            nested.insert("DISPLAY", xServer->display());
            weston.setProcessEnvironment(nested);
            // Drawn by the processor: no graphics driver needed.
            arguments.front() = QStringLiteral("--backend=x11-backend.so");
            arguments << QStringLiteral("--use-pixman");
        }
        weston.start(program, arguments);
        const bool listening = waitFor([&] { return QFile::exists(path("runtime") + "/orvessa-test"); }, weston);
        if (!listening) {
            QFile log(path("weston.log"));
            log.open(QIODevice::ReadOnly);
            skip = QStringLiteral("weston did not start here:\n") + QString::fromLocal8Bit(log.readAll());
        }
        return listening;
    }

    // Starts the application in the session, with a panel's watcher on the bus; false (with the reason
    // in `skip`) where the session cannot be had here.
    bool startApplication(QString& skip, Seat seat = Seat::none)
    {
        const QString program = QStringLiteral(ORVESSA_BINARY_DIR "/Orvessa/Orvessa");
        if (!QFile::exists(program)) {
            skip = QStringLiteral("the application is not built");
            return false;
        }
        application();
        bus = std::make_unique<PrivateBus>();
        if (!bus->available()) {
            skip = QStringLiteral("dbus-daemon is not installed");
            return false;
        }
        if (!startCompositor(skip, seat)) {
            return false;
        }
        panel = bus->connect(QStringLiteral("panel"));
        watcher = std::make_unique<AcceptingWatcher>();
        EXPECT_TRUE(panel.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), watcher.get()));
        EXPECT_TRUE(panel.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus->address());
        orvessa.setProcessEnvironment(environment);
        orvessa.start(program, {});
        EXPECT_TRUE(orvessa.waitForStarted(20000));
        return true;
    }

    // Waits until the application shows its main window and its tray item.
    bool applicationShown(Scene& shown)
    {
        return waitFor([&] { return !(shown = scene()).of(orvessa.processId()).empty() && !watcher->registered.isEmpty(); },
                       orvessa);
    }

    // A click on the tray item, as the panel hands it on.
    bool clickTrayItem()
    {
        QDBusMessage activate = QDBusMessage::createMethodCall(watcher->registered.front(), "/StatusNotifierItem",
                                                               "org.kde.StatusNotifierItem", "Activate");
        activate << 1300 << 10;
        return panel.call(activate).type() == QDBusMessage::ReplyMessage;
    }

    void TearDown() override
    {
        if (orvessa.state() != QProcess::NotRunning) {
            orvessa.kill();
            orvessa.waitForFinished(20000);
        }
        if (weston.state() != QProcess::NotRunning) {
            weston.terminate();
            weston.waitForFinished(20000);
        }
        if (watcher) {
            panel.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        }
    }

    // The compositor's scene now; empty when weston-debug could not tell it.
    Scene scene() const
    {
        QProcess debug;
        debug.setProcessEnvironment(environment);
        debug.start(westonDebug, {"scene-graph"});
        if (!debug.waitForFinished(20000)) {
            return {};
        }
        return parseScene(QString::fromUtf8(debug.readAllStandardOutput()));
    }

    // Turns this process's loop (the watcher answers there) until `done` holds, for at most twenty seconds
    // (a loaded machine may take that long), and stops early when `process` ends.
    static bool waitFor(const std::function<bool()>& done, QProcess& process)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && process.state() != QProcess::NotRunning && waited.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            process.waitForFinished(10);
        }
        return done();
    }
};

// The application starts on Wayland (Qt picks it whenever a Wayland display is there, XWayland or not),
// shows its main window whole on the screen and its item in the panel's tray. A click on the item opens
// the menu-bar panel as a window of its own, which the compositor places, whole on the screen and above
// the main window; another click closes it. Started again with a link, the program hands the link to the
// running copy and ends; the running copy takes it and goes on, and ends cleanly when told to.
TEST_F(WaylandSessionTest, TheApplicationRunsOnWaylandAndASecondStartHandsItsLinkOn)
{
    QString skip;
    if (!startApplication(skip)) {
        GTEST_SKIP() << skip.toStdString();
    }
    const QString program = QStringLiteral(ORVESSA_BINARY_DIR "/Orvessa/Orvessa");
    const qint64 pid = orvessa.processId();
    Scene shown;
    ASSERT_TRUE(applicationShown(shown)) << "no window or no tray item; the program says:\n"
                                         << orvessa.readAllStandardError().toStdString();
    ASSERT_EQ(shown.of(pid).size(), 1u);
    const Toplevel main = shown.of(pid).front();
    EXPECT_EQ(main.title, "Orvessa");
    EXPECT_EQ(main.appId, "org.orvessa.Orvessa");
    EXPECT_TRUE(shown.output.contains(main.frame)) << "the main window is whole on the screen";

    ASSERT_TRUE(clickTrayItem());
    ASSERT_TRUE(waitFor([&] { return (shown = scene()).of(pid).size() == 2; }, orvessa));
    const Toplevel menuPanel = shown.of(pid).front();
    EXPECT_EQ(menuPanel.title, "Orvessa");
    EXPECT_TRUE(shown.output.contains(menuPanel.frame)) << "the panel is whole on the screen";
    EXPECT_LT(menuPanel.frame.width(), main.frame.width());
    ASSERT_TRUE(clickTrayItem());
    EXPECT_TRUE(waitFor([&] { return scene().of(pid).size() == 1; }, orvessa));

    QProcess second;
    QProcessEnvironment secondEnvironment = environment;
    secondEnvironment.insert("XDG_ACTIVATION_TOKEN", "launcher-token-1");
    second.setProcessEnvironment(secondEnvironment);
    second.start(program, {"orvessa://flight"});
    ASSERT_TRUE(second.waitForStarted(20000));
    EXPECT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(scene().of(second.processId()).empty());
    // The running copy goes on with its one main window, and the tray still opens its panel.
    ASSERT_TRUE(clickTrayItem()) << "the running copy no longer answers";
    EXPECT_TRUE(waitFor([&] { return scene().of(pid).size() == 2; }, orvessa));

    orvessa.terminate();
    ASSERT_TRUE(orvessa.waitForFinished(20000));
    EXPECT_EQ(orvessa.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orvessa.exitCode(), 0);
    // Nothing of Qt's Wayland support complained on the way.
    const QString said = QString::fromLocal8Bit(orvessa.readAllStandardError());
    EXPECT_FALSE(said.contains(QLatin1String("qt.qpa"))) << said.toStdString();
}

// Where the compositor has a keyboard, the panel takes the focus as it opens, like any new window. Wayland
// neither keeps it on top nor lets the program raise it, so it closes as soon as another window takes the
// focus: left open behind that window, the tray's next click would only have closed it.
TEST_F(WaylandSessionTest, ThePanelClosesWhenAnotherWindowTakesTheFocus)
{
    const QString otherWindow = QStandardPaths::findExecutable(QStringLiteral("weston-simple-shm"));
    if (otherWindow.isEmpty()) {
        GTEST_SKIP() << "weston's demo clients are not installed";
    }
    QString skip;
    if (!startApplication(skip, Seat::keyboard)) {
        GTEST_SKIP() << skip.toStdString();
    }
    const qint64 pid = orvessa.processId();
    Scene shown;
    ASSERT_TRUE(applicationShown(shown)) << orvessa.readAllStandardError().toStdString();
    ASSERT_TRUE(clickTrayItem());
    ASSERT_TRUE(waitFor([&] { return (shown = scene()).of(pid).size() == 2; }, orvessa));

    QProcess other;
    other.setProcessEnvironment(environment);
    other.start(otherWindow, {});
    ASSERT_TRUE(other.waitForStarted(20000));
    EXPECT_TRUE(waitFor([&] { return scene().of(pid).size() == 1; }, orvessa)) << "the panel stays open";
    other.kill();
    other.waitForFinished(20000);
}

} // namespace
