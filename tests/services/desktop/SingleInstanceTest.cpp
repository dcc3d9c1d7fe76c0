#include "services/desktop/SingleInstance.hpp"

#include "tests/platform/storage/LockHolder.hpp"
#include "tests/platform/storage/OrdinaryUser.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"
#include "tests/services/desktop/ChildProcess.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

using platform::SingleInstance;

namespace platform {

void PrintTo(SingleInstance::Role role, std::ostream* out)
{
    switch (role) {
    case SingleInstance::Role::primary: *out << "primary"; break;
    case SingleInstance::Role::secondary: *out << "secondary"; break;
    case SingleInstance::Role::busy: *out << "busy"; break;
    case SingleInstance::Role::running: *out << "running"; break;
    case SingleInstance::Role::failed: *out << "failed"; break;
    }
}

} // namespace platform

namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    storage_test::TemporaryFolder folder;
    std::vector<QString> received;
    std::vector<QString> tokens;

    QString path() const { return QString::fromStdString(folder.path().string()); }

    // For a run of the application: its socket and its folders in the test's folder, offscreen.
    QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", path());
        environment.insert("XDG_CONFIG_HOME", path() + "/config");
        environment.insert("XDG_DATA_HOME", path() + "/data");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        return environment;
    }

    std::unique_ptr<SingleInstance> primary()
    {
        application();
        auto instance = std::make_unique<SingleInstance>(QStringLiteral("orvessa"), path());
        EXPECT_EQ(instance->start(QString()), SingleInstance::Role::primary);
        QObject::connect(instance.get(), &SingleInstance::messageReceived,
                         [this](const QString& message, const QString& token) {
                             received.push_back(message);
                             tokens.push_back(token);
                         });
        return instance;
    }

    // Runs the event loop until `count` messages arrived or twenty seconds passed (a loaded machine may
    // take seconds to get round to this process; the messages are waiting in their sockets meanwhile).
    void waitFor(std::size_t count)
    {
        QElapsedTimer timer;
        timer.start();
        while (received.size() < count && timer.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    // Sends raw bytes as a misbehaving copy would.
    void sendRaw(const QByteArray& bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(path() + QStringLiteral("/orvessa.socket"));
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(bytes);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }

    static QByteArray framed(const QByteArray& payload, quint32 length)
    {
        QByteArray packet(4, '\0');
        qToBigEndian<quint32>(length, packet.data());
        return packet + payload;
    }
};

TEST_F(SingleInstanceTest, ALaterCopyHandsItsLinkToTheFirst)
{
    auto first = primary();
    for (const QString& link : {QStringLiteral("orvessa://flight"), QStringLiteral("orvessa://today"), QString()}) {
        SingleInstance second(QStringLiteral("orvessa"), path());
        EXPECT_EQ(second.start(link), SingleInstance::Role::secondary);
    }
    waitFor(3);
    EXPECT_EQ(received, (std::vector<QString> {"orvessa://flight", "orvessa://today", ""}));
}

TEST_F(SingleInstanceTest, TooLongOrMalformedMessagesArriveEmptyAndHarmNothing)
{
    auto first = primary();
    {
        SingleInstance second(QStringLiteral("orvessa"), path());
        EXPECT_EQ(second.start(QString(SingleInstance::maximumMessageBytes + 1, QLatin1Char('a'))),
                  SingleInstance::Role::secondary);
    }
    sendRaw(framed("x", 0xFFFFFFFFu));          // a length far beyond the limit
    sendRaw(framed("\xff\xfe\x80", 3));         // not UTF-8
    sendRaw(framed("orvessa://today", 40));     // cut short, then gone: nothing to deliver
    sendRaw(QByteArray("\x00\x00", 2));          // not even a whole header
    QLocalSocket silent;                         // connects and says nothing
    silent.connectToServer(first->socketPath());
    ASSERT_TRUE(silent.waitForConnected(1000));
    {
        SingleInstance later(QStringLiteral("orvessa"), path());
        EXPECT_EQ(later.start(QStringLiteral("orvessa://flight")), SingleInstance::Role::secondary);
    }
    waitFor(4);
    EXPECT_EQ(received, (std::vector<QString> {"", "", "", "orvessa://flight"}));
    const QString exactlyAtTheLimit(SingleInstance::maximumMessageBytes, QLatin1Char('b'));
    SingleInstance last(QStringLiteral("orvessa"), path());
    EXPECT_EQ(last.start(exactlyAtTheLimit), SingleInstance::Role::secondary);
    waitFor(5);
    ASSERT_EQ(received.size(), 5u);
    EXPECT_EQ(received.back(), exactlyAtTheLimit);
}

// The address of the socket file at `path`.
sockaddr_un unixAddress(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

TEST_F(SingleInstanceTest, ASocketAndALockLeftByAKilledCopyDoNotStopTheNextStart)
{
    application();
    const std::string socketFile = (folder.path() / "orvessa.socket").string();
    // A socket file that nobody listens on any more.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = unixAddress(socketFile);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    // The start lock of a copy that was killed while it started.
    const pid_t child = ::fork();
    if (child == 0) {
        const platform::InstanceLock lock(socketFile + ".lock");
        if (lock.state() == platform::InstanceLock::State::held)
            ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(socketFile + ".lock"));

    auto first = primary();
    SingleInstance second(QStringLiteral("orvessa"), path());
    EXPECT_EQ(second.start(QStringLiteral("orvessa://today")), SingleInstance::Role::secondary);
    waitFor(1);
    EXPECT_EQ(received, std::vector<QString> {"orvessa://today"});
}

// A listening socket of the test's own at `path` that accepts nothing unless asked: a copy that is
// stopped (SIGSTOP) or too busy to take connections looks like this from outside.
int stalledListener(const std::string& path, int backlog)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = unixAddress(path);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, backlog) != 0)
        ADD_FAILURE() << "no listener at " << path;
    return fd;
}

// Connects to `path` without waiting; -1 when the listener's queue is full.
int connectWithoutWaiting(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address = unixAddress(path);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
        return fd;
    ::close(fd);
    return -1;
}

ino_t inodeOf(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Whatever is at the socket's path when no copy listens there is not a copy: it is cleared and the new
// start becomes the first copy.
TEST_F(SingleInstanceTest, WithNobodyListeningTheStartBecomesTheFirstCopy)
{
    application();
    const std::string socketFile = (folder.path() / "orvessa.socket").string();
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const std::vector<Case> cases = {
        {"no file", [] {}},
        {"a regular file", [&] { std::ofstream(socketFile) << "not a socket"; }},
        {"a socket nobody listens on", [&] { ::close(stalledListener(socketFile, 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(socketFile);
        c.prepare();
        {
            SingleInstance first(QStringLiteral("orvessa"), path());
            EXPECT_EQ(first.start(QString()), SingleInstance::Role::primary);
            EXPECT_TRUE(std::filesystem::is_socket(socketFile));
            SingleInstance second(QStringLiteral("orvessa"), path());
            EXPECT_EQ(second.start(QStringLiteral("orvessa://today")), SingleInstance::Role::secondary);
        }
    }
}

// A copy that is stopped or too busy to accept still runs: a start while its queue is full tries again
// for a moment, then reports it and ends, and leaves its socket alone (removing it would start a second
// copy beside it, both writing the same files). So does the application, with a word on the terminal.
// A stalled copy whose queue still has room is handed the message, which waits there for it.
TEST_F(SingleInstanceTest, ACopyThatTakesNoConnectionKeepsItsSocketAndIsReported)
{
    application();
    const std::string socketFile = (folder.path() / "orvessa.socket").string();
    const int listener = stalledListener(socketFile, 2);
    const ino_t socketInode = inodeOf(socketFile);

    // Room in the queue: the message is queued for the copy to read when it comes back.
    {
        SingleInstance later(QStringLiteral("orvessa"), path());
        EXPECT_EQ(later.start(QStringLiteral("orvessa://flight")), SingleInstance::Role::secondary);
        const int accepted = ::accept(listener, nullptr, nullptr);
        ASSERT_GE(accepted, 0);
        QByteArray received(64, '\0');
        received.resize(::read(accepted, received.data(), received.size()));
        ::close(accepted);
        EXPECT_EQ(platform::SingleInstanceMessage::decode(received),
                  (platform::SingleInstanceMessage::Message {"orvessa://flight", ""}));
    }

    // The queue full, as it is after about fifty launches at a stopped copy.
    std::vector<int> queued;
    for (int fd; queued.size() < 100 && (fd = connectWithoutWaiting(socketFile)) >= 0;)
        queued.push_back(fd);
    ASSERT_LT(queued.size(), 100u);
    {
        SingleInstance later(QStringLiteral("orvessa"), path());
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(later.start(QStringLiteral("orvessa://today")), SingleInstance::Role::busy);
        EXPECT_GE(timer.elapsed(), SingleInstance::busyPatienceMs - 2 * SingleInstance::busyRetryMs);
        // It gives up after its patience, not at some later limit; the margin is for a loaded machine.
        EXPECT_LT(timer.elapsed(), 10000);
    }
    EXPECT_EQ(inodeOf(socketFile), socketInode);

    const QString program = QStringLiteral(ORVESSA_BINARY_DIR "/Orvessa/Orvessa");
    if (QFile::exists(program)) {
        QProcess second;
        second.setProcessEnvironment(programEnvironment());
        second.start(program, {"orvessa://today"});
        ASSERT_TRUE(second.waitForFinished(20000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 1);
        EXPECT_TRUE(second.readAllStandardError().contains("Orvessa is already running but does not answer.\n"));
        EXPECT_EQ(inodeOf(socketFile), socketInode);
    }

    // Once it takes connections again, the next start hands over to it as usual.
    for (int fd : queued)
        ::close(fd);
    ::fcntl(listener, F_SETFL, O_NONBLOCK);
    for (int accepted; (accepted = ::accept(listener, nullptr, nullptr)) >= 0;)
        ::close(accepted);
    SingleInstance later(QStringLiteral("orvessa"), path());
    EXPECT_EQ(later.start(QStringLiteral("orvessa://today")), SingleInstance::Role::secondary);
    ::close(listener);
}

// A copy stuck while it starts holds the start lock: the next start waits for it as long as it waits for
// an answer, then reports a running copy instead of starting beside it. So it does for a copy of the
// earlier version, whose lock file (QLockFile) also holds the system's lock while it is held.
TEST_F(SingleInstanceTest, ACopyStuckInItsStartIsReported)
{
    application();
    const std::filesystem::path lockFile = folder.path() / "orvessa.socket.lock";
    for (const bool earlierVersion : {false, true}) {
        SCOPED_TRACE(earlierVersion ? "an earlier version" : "this version");
        std::filesystem::remove(lockFile);
        std::optional<platform::InstanceLock> stuck;
        std::optional<QLockFile> stuckEarlier;
        if (earlierVersion) {
            stuckEarlier.emplace(QString::fromStdString(lockFile.string()));
            ASSERT_TRUE(stuckEarlier->tryLock());
        } else {
            stuck.emplace(lockFile);
            ASSERT_EQ(stuck->state(), platform::InstanceLock::State::held);
        }
        SingleInstance later(QStringLiteral("orvessa"), path());
        EXPECT_EQ(later.start(QStringLiteral("orvessa://today"), 100), SingleInstance::Role::busy);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "orvessa.socket"));
    }
}

// A start lock that no live copy holds never keeps a start out, whatever its file holds and however old
// it is: nothing, what a crash between making and writing it left, an earlier version's notes (of a copy
// that died, or naming a process that lives but is no copy), notes written on another machine that
// shares the home folder.
TEST_F(SingleInstanceTest, AStartLockThatNoCopyHoldsKeepsNoStartOut)
{
    application();
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    const fs::path lockFile = folder.path() / "orvessa.socket.lock";
    // An earlier version's lock file as it is left by a copy that died in its start.
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile lock(QString::fromStdString(lockFile.string()));
        ::_exit(lock.tryLock() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QFile left(QString::fromStdString(lockFile.string()));
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    const QByteArray ofADeadCopy = left.readAll();
    left.close();
    ASSERT_TRUE(ofADeadCopy.startsWith(QByteArray::number(child) + '\n'));
    const QByteArray host = QSysInfo::machineHostName().toUtf8();

    struct Case {
        const char* name;
        QByteArray contents;
        std::chrono::seconds age;
    };
    const std::vector<Case> cases = {
        {"empty, just made", "", 0s},
        {"empty and old", "", 24h},
        {"cut short by a crash", QByteArray::number(child).left(2), 0s},
        {"not text", QByteArray("\0\xff\x01\n", 4), 0s},
        {"an earlier version's, of a copy that died", ofADeadCopy, 0s},
        {"an earlier version's, of a copy that died long ago", ofADeadCopy, 24h},
        {"an earlier version's, naming a live process that is no copy",
         QByteArray::number(::getpid()) + "\nOrvessa\n" + host + "\n", 0s},
        {"written on another machine", QByteArray::number(::getpid()) + "\nOrvessa\nanother-machine.example\n", 0s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream(lockFile, std::ios::binary | std::ios::trunc).write(c.contents.constData(), c.contents.size());
        }
        fs::last_write_time(lockFile, fs::file_time_type::clock::now() - c.age);
        SingleInstance first(QStringLiteral("orvessa"), path());
        EXPECT_EQ(first.start(QString()), SingleInstance::Role::primary);
        EXPECT_TRUE(fs::is_socket(folder.path() / "orvessa.socket"));
        SingleInstance second(QStringLiteral("orvessa"), path());
        EXPECT_EQ(second.start(QStringLiteral("orvessa://today")), SingleInstance::Role::secondary);
    }
}

// Ten copies started at the same moment: one runs, and the nine others hand it their links. So they do
// when the start lock in the runtime folder cannot be opened, and all of them move on to the folder in the
// cache, making it together. The copies are children of the test; a start runs no event loop, so they
// use none.
TEST_F(SingleInstanceTest, TenCopiesStartedAtOnceLeaveOneRunning)
{
    application();
    namespace fs = std::filesystem;
    constexpr int copies = 10;
    const fs::path runtime = folder.path() / "runtime";
    const fs::path cache = folder.path() / "cache";
    for (const bool lockBlocked : {false, true}) {
        SCOPED_TRACE(lockBlocked ? "the runtime folder's start lock cannot be opened" : "a folder of the test's");
        std::optional<storage_test::ScopedEnvironment> runtimeVariable, cacheVariable;
        if (lockBlocked) {
            fs::create_directories(runtime / "orvessa.socket.lock");
            fs::permissions(runtime, fs::perms::owner_all);
            runtimeVariable.emplace("XDG_RUNTIME_DIR", runtime.string());
            cacheVariable.emplace("XDG_CACHE_HOME", cache.string());
        }
        // The copies wait for `go` to close, each tells its role on `roles`, and ends when `done` closes:
        // the one that runs stays until all have spoken.
        int go[2], roles[2], done[2];
        ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(roles, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
        std::vector<std::unique_ptr<ChildProcess>> children;
        for (int i = 0; i < copies; ++i) {
            children.push_back(std::make_unique<ChildProcess>([&](const ChildProcess::Ready&) {
                ::close(go[1]);
                ::close(roles[0]);
                ::close(done[1]);
                char byte = 0;
                while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
                }
                SingleInstance copy(QStringLiteral("orvessa"), lockBlocked ? QString() : path());
                // Patience for a loaded machine: what is tested is that they meet, not how fast.
                const char role = char(copy.start(QStringLiteral("orvessa://today"), 10000));
                if (::write(roles[1], &role, 1) != 1)
                    return 1;
                while (::read(done[0], &byte, 1) < 0 && errno == EINTR) {
                }
                return 0;
            }));
            ASSERT_TRUE(children.back()->started());
        }
        ::close(go[0]);
        ::close(roles[1]);
        ::close(done[0]);
        ::close(go[1]);
        std::map<SingleInstance::Role, int> counts;
        for (int i = 0; i < copies; ++i) {
            pollfd entry {roles[0], POLLIN, 0};
            char role = 0;
            ASSERT_EQ(::poll(&entry, 1, 20000), 1);
            ASSERT_EQ(::read(roles[0], &role, 1), 1);
            ++counts[SingleInstance::Role(role)];
        }
        const fs::path socketFolder = lockBlocked ? cache / "orvessa-instance" : folder.path();
        EXPECT_TRUE(fs::is_socket(socketFolder / "orvessa.socket"));
        ::close(done[1]);
        ::close(roles[0]);
        for (const auto& child : children)
            EXPECT_EQ(child->wait(), "exit 0");
        EXPECT_EQ(counts, (std::map<SingleInstance::Role, int> {{SingleInstance::Role::primary, 1},
                                                                 {SingleInstance::Role::secondary, copies - 1}}));
    }
}

// The start lock in the runtime folder cannot be opened by the user: the superuser's file, left by a copy
// run with su (which keeps the runtime folder), one without permissions, a folder, a link to nowhere. The
// first copy still listens, in the folder in the cache; a later copy finds the lock so too, looks there
// and hands its link over.
TEST_F(SingleInstanceTest, AStartLockThatCannotBeOpenedMovesTheSocketToTheCache)
{
    application();
    namespace fs = std::filesystem;
    const fs::path runtime = folder.path() / "runtime";
    const fs::path cache = folder.path() / "cache";
    const fs::path lock = runtime / "orvessa.socket.lock";
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const std::vector<Case> cases = {
        {"a folder", [&] { fs::create_directory(lock); }},
        {"a link to nowhere", [&] { fs::create_symlink(folder.path() / "missing" / "lock", lock); }},
        // Where the test runs as the superuser, the copies run as another user, to whom this file is
        // closed as the superuser's; elsewhere it is the user's own without permissions.
        {"a file the user may not open",
         [&] {
             std::ofstream(lock).close();
             fs::permissions(lock, fs::perms::none);
         }},
    };
    // Which folder of the test's each copy used, its role, and the message that arrived.
    const auto where = [&](const SingleInstance& copy) {
        return fs::relative(QFileInfo(copy.socketPath()).path().toStdString(), folder.path()).string();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(runtime);
        fs::remove_all(cache);
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        c.prepare();
        received.clear();
        const std::string outcome = storage_test::asOrdinaryUser(
            [&] {
                const storage_test::ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", runtime.string());
                const storage_test::ScopedEnvironment cacheVariable("XDG_CACHE_HOME", cache.string());
                SingleInstance first(QStringLiteral("orvessa"));
                const SingleInstance::Role firstRole = first.start(QString());
                QObject::connect(&first, &SingleInstance::messageReceived,
                                 [this](const QString& message) { received.push_back(message); });
                SingleInstance second(QStringLiteral("orvessa"));
                const SingleInstance::Role secondRole = second.start(QStringLiteral("orvessa://today"));
                waitFor(1);
                return ::testing::PrintToString(firstRole) + " in " + where(first) + ", "
                    + ::testing::PrintToString(secondRole) + " in " + where(second) + ", received "
                    + (received.empty() ? std::string("nothing") : received.front().toStdString());
            },
            {folder.path(), runtime});
        EXPECT_EQ(outcome, "primary in cache/orvessa-instance, secondary in cache/orvessa-instance, "
                           "received orvessa://today");
        EXPECT_FALSE(fs::exists(runtime / "orvessa.socket"));
    }
}

// When the start lock in the runtime folder cannot be opened, a copy that listens there all the same (one
// that started before, or of an earlier version) stays the running copy: it gets the link, or is reported
// when it takes nothing, and no copy starts beside it in the cache. A socket there that nobody listens on
// is passed over.
TEST_F(SingleInstanceTest, ACopyListeningBesideAStartLockThatCannotBeOpenedStaysTheOne)
{
    application();
    namespace fs = std::filesystem;
    const fs::path cache = folder.path() / "cache";
    const fs::path fallbackSocket = cache / "orvessa-instance" / "orvessa.socket";
    const std::string socketFile = (folder.path() / "orvessa.socket").string();
    const storage_test::ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", folder.path().string());
    const storage_test::ScopedEnvironment cacheVariable("XDG_CACHE_HOME", cache.string());
    enum class There { listening, stalled, left };
    struct Case {
        const char* name;
        There there;
        SingleInstance::Role role;
    };
    const std::vector<Case> cases = {
        {"a copy that started while the lock could be opened", There::listening, SingleInstance::Role::secondary},
        {"a copy that takes nothing, its queue full", There::stalled, SingleInstance::Role::busy},
        {"a socket left by a copy that ended", There::left, SingleInstance::Role::primary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder.path() / "orvessa.socket.lock");
        fs::remove(socketFile);
        fs::remove(fallbackSocket);
        received.clear();
        std::unique_ptr<SingleInstance> running;
        int listener = -1;
        std::vector<int> queued;
        switch (c.there) {
        case There::listening: running = primary(); break;
        case There::stalled:
            listener = stalledListener(socketFile, 1);
            for (int fd; queued.size() < 100 && (fd = connectWithoutWaiting(socketFile)) >= 0;)
                queued.push_back(fd);
            break;
        case There::left: ::close(stalledListener(socketFile, 1)); break;
        }
        fs::remove(folder.path() / "orvessa.socket.lock");
        fs::create_directory(folder.path() / "orvessa.socket.lock");
        const ino_t socketInode = inodeOf(socketFile);

        SingleInstance later(QStringLiteral("orvessa"));
        EXPECT_EQ(later.start(QStringLiteral("orvessa://today")), c.role);
        if (c.there == There::left) {
            EXPECT_EQ(later.socketPath().toStdString(), fallbackSocket.string());
            EXPECT_TRUE(fs::is_socket(fallbackSocket));
        } else {
            EXPECT_EQ(inodeOf(socketFile), socketInode);
            EXPECT_FALSE(fs::exists(fallbackSocket));
        }
        if (running) {
            waitFor(1);
            EXPECT_EQ(received, std::vector<QString> {"orvessa://today"});
        }
        for (int fd : queued)
            ::close(fd);
        if (listener >= 0)
            ::close(listener);
    }
}

TEST_F(SingleInstanceTest, WithoutAFolderThereIsNoSocket)
{
    application();
    SingleInstance nowhere(QStringLiteral("orvessa"), path() + QStringLiteral("/missing"));
    EXPECT_EQ(nowhere.start(QString()), SingleInstance::Role::failed);
}

// The lock beside the settings decides where the socket cannot: a copy that has the socket or the lock
// runs; one that finds the lock taken ends, and gives back a socket it had, so that later copies find the
// lock too. Only with neither does a copy run on its own.
TEST_F(SingleInstanceTest, TheLockFindsTheRunningCopyWhereTheSocketCannot)
{
    application();
    namespace fs = std::filesystem;
    const QString usable = path();
    const QString unusable = path() + QStringLiteral("/missing");
    const fs::path lockFile = folder.path() / "config" / "orvessa" / "orvessa.lock";
    std::ofstream(folder.path() / "a-file") << "where a folder should be";
    const fs::path unavailableLock = folder.path() / "a-file" / "orvessa.lock";
    enum class Lock { free, taken, unavailable };
    struct Case {
        const char* name;
        QString socketFolder;
        Lock lock;
        SingleInstance::Role role;
    };
    const std::vector<Case> cases = {
        {"socket and lock", usable, Lock::free, SingleInstance::Role::primary},
        {"socket, lock taken", usable, Lock::taken, SingleInstance::Role::running},
        {"socket, no lock", usable, Lock::unavailable, SingleInstance::Role::primary},
        {"lock, no socket", unusable, Lock::free, SingleInstance::Role::primary},
        {"lock taken, no socket", unusable, Lock::taken, SingleInstance::Role::running},
        {"neither", unusable, Lock::unavailable, SingleInstance::Role::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy that runs already, out of reach of the socket.
        std::optional<platform::InstanceLock> running;
        if (c.lock == Lock::taken)
            running.emplace(lockFile);
        SingleInstance instance(QStringLiteral("orvessa"), c.socketFolder,
                                c.lock == Lock::unavailable ? unavailableLock : lockFile);
        EXPECT_EQ(instance.start(QStringLiteral("orvessa://today")), c.role);
        EXPECT_EQ(fs::exists(folder.path() / "orvessa.socket"),
                  c.socketFolder == usable && c.role == SingleInstance::Role::primary);
        if (c.role == SingleInstance::Role::primary && c.lock == Lock::free) {
            // A second copy meets the first's lock.
            SingleInstance second(QStringLiteral("orvessa"), unusable, lockFile);
            EXPECT_EQ(second.start(QStringLiteral("orvessa://today")), SingleInstance::Role::running);
        }
    }
}

// The activation token of the later copy travels with its link, so that the first copy may raise its
// window on Wayland; a token that is not one, or a link that cannot travel, leaves the other intact.
TEST_F(SingleInstanceTest, TheActivationTokenTravelsWithTheLink)
{
    auto first = primary();
    const QString tooLongLink(SingleInstance::maximumMessageBytes + 1, QLatin1Char('a'));
    struct Case {
        QString link;
        QString token;
        QString linkArriving;
        QString tokenArriving;
    };
    const std::vector<Case> cases {
        {"orvessa://flight", "kwin-1234_abcDEF.5", "orvessa://flight", "kwin-1234_abcDEF.5"},
        {"orvessa://today", "", "orvessa://today", ""},
        {"", "gnome-shell/Orvessa/4242-0-host_TIME1", "", "gnome-shell/Orvessa/4242-0-host_TIME1"},
        {tooLongLink, "token", "", "token"},
        {"orvessa://today", "with space", "orvessa://today", ""},
        {"orvessa://today", "new\nline", "orvessa://today", ""},
        {"orvessa://today", QString::fromUtf8("t\xc3\xb6ken"), "orvessa://today", ""},
        {"orvessa://today", QString(SingleInstance::maximumTokenBytes + 1, QLatin1Char('t')), "orvessa://today", ""},
        {"orvessa://today", QString(SingleInstance::maximumTokenBytes, QLatin1Char('t')), "orvessa://today",
         QString(SingleInstance::maximumTokenBytes, QLatin1Char('t'))},
    };
    for (const Case& c : cases) {
        SingleInstance second(QStringLiteral("orvessa"), path());
        EXPECT_EQ(second.start(c.link, 1000, c.token), SingleInstance::Role::secondary);
    }
    waitFor(cases.size());
    ASSERT_EQ(received.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(received[i], cases[i].linkArriving) << i;
        EXPECT_EQ(tokens[i], cases[i].tokenArriving) << i;
    }
    // A packet made up by hand: a token after the link that is not one arrives empty, the link intact.
    sendRaw(framed(QByteArray("orvessa://flight\0\x01\x02", 19), 19));
    waitFor(cases.size() + 1);
    ASSERT_EQ(received.size(), cases.size() + 1);
    EXPECT_EQ(received.back(), "orvessa://flight");
    EXPECT_EQ(tokens.back(), "");
}

// Without a runtime folder the socket goes into a folder of the user's own cache folder, closed to
// everyone else; a folder of that name that is not such a folder is not used.
TEST_F(SingleInstanceTest, TheRuntimeFolderIsPreferredAndOtherwiseAPrivateOneInTheCache)
{
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_RUNTIME_DIR", path().toUtf8());
    EXPECT_EQ(SingleInstance::defaultFolder(), path());

    namespace fs = std::filesystem;
    const QString cache = path() + QStringLiteral("/cache");
    qputenv("XDG_CACHE_HOME", cache.toUtf8());
    for (const char* runtime : {"relative/folder", "", "/nonexistent/runtime"}) {
        SCOPED_TRACE(runtime);
        qputenv("XDG_RUNTIME_DIR", runtime);
        const QString fallback = SingleInstance::defaultFolder();
        EXPECT_EQ(fallback, cache + QStringLiteral("/orvessa-instance"));
        EXPECT_EQ(fs::status(fallback.toStdString()).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_EQ(fs::status(cache.toStdString()).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    // A runtime folder too deep for a socket's path is passed over as well.
    const fs::path deepRuntime = folder.path() / std::string(100, 'r');
    fs::create_directory(deepRuntime);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(QString::fromStdString(deepRuntime.string())));
    EXPECT_EQ(SingleInstance::defaultFolder(), cache + QStringLiteral("/orvessa-instance"));
    qunsetenv("XDG_RUNTIME_DIR");
    SingleInstance instance(QStringLiteral("orvessa"));
    EXPECT_EQ(instance.socketPath(), cache + QStringLiteral("/orvessa-instance/orvessa.socket"));
    // So is a cache folder too deep for it: then there is no folder for the socket.
    const QString deepCache = QString::fromStdString((deepRuntime / "cache").string());
    qputenv("XDG_CACHE_HOME", deepCache.toUtf8());
    EXPECT_EQ(SingleInstance::defaultFolder(), QString());
    qputenv("XDG_CACHE_HOME", cache.toUtf8());

    // A folder of that name open to others, a link in its place, or a cache folder others may write into.
    const fs::path fallback = fs::path(cache.toStdString()) / "orvessa-instance";
    fs::permissions(fallback, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
    EXPECT_EQ(SingleInstance::defaultFolder(), QString());
    fs::remove(fallback);
    fs::create_directory(folder.path() / "elsewhere");
    fs::permissions(folder.path() / "elsewhere", fs::perms::owner_all);
    fs::create_directory_symlink(folder.path() / "elsewhere", fallback);
    EXPECT_EQ(SingleInstance::defaultFolder(), QString());
    fs::remove(fallback);
    fs::permissions(cache.toStdString(), fs::perms::owner_all | fs::perms::others_all);
    EXPECT_EQ(SingleInstance::defaultFolder(), QString());

    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", savedCache);
}

// The application itself, started again with any arguments while a first copy runs: it hands over its
// first argument and ends at once, and the first copy goes on.
TEST_F(SingleInstanceTest, TheApplicationStartedAgainHandsOverItsLinkAndEnds)
{
    const QString program = QStringLiteral(ORVESSA_BINARY_DIR "/Orvessa/Orvessa");
    if (!QFile::exists(program)) {
        GTEST_SKIP() << "the application is not built";
    }
    auto first = primary();
    const std::vector<QStringList> argumentLists {
        {"orvessa://flight"},
        {"--help", "orvessa://today"},
        {QString(20000, QLatin1Char('z'))},
        {QString::fromUtf8("\xe2\x80\xae\x00x", 5), "-platform", "nonsense"},
    };
    for (const QStringList& arguments : argumentLists) {
        QProcess second;
        second.setProcessEnvironment(programEnvironment());
        second.start(program, arguments);
        ASSERT_TRUE(second.waitForStarted(20000));
        // Keep the first copy's loop turning while the second one talks to it.
        QElapsedTimer timer;
        timer.start();
        while (second.state() != QProcess::NotRunning && timer.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            second.waitForFinished(20);
        }
        EXPECT_EQ(second.state(), QProcess::NotRunning) << arguments.join(' ').toStdString();
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
    }
    waitFor(4);
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0], "orvessa://flight");
    EXPECT_EQ(received[1], "--help");
    EXPECT_EQ(received[2], "");
}

// The application started twice where the socket cannot be used: no runtime folder (or one whose start
// lock cannot be opened) and a cache folder that others of the group may write into, or folders too deep
// for a socket's path. The second copy finds the first through its lock beside the settings, says so and
// ends; where the cache folder can take the socket instead, it hands its link over. The first copy runs on, the only one writing the settings.
TEST_F(SingleInstanceTest, TheApplicationStartedTwiceWithoutAUsableSocketRunsOnce)
{
    const QString program = QStringLiteral(ORVESSA_BINARY_DIR "/Orvessa/Orvessa");
    if (!QFile::exists(program)) {
        GTEST_SKIP() << "the application is not built";
    }
    application();
    namespace fs = std::filesystem;
    const fs::path deep = folder.path() / std::string(100, 'd');
    struct Case {
        const char* name;
        std::optional<fs::path> runtime; // none: unset
        fs::path cache;
        fs::perms cachePermissions;
        int secondExit;
        const char* secondSays; // empty: says nothing of a running copy
        bool runtimeLockBlocked = false; // a folder where the runtime folder's start lock belongs
    };
    const std::vector<Case> cases = {
        {"no runtime folder, a cache folder the group may write", std::nullopt, folder.path() / "shared-cache",
         fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read | fs::perms::others_exec, 1,
         "Orvessa is already running.\n"},
        {"runtime and cache folders too deep", deep / "runtime", deep / "cache", fs::perms::owner_all, 1,
         "Orvessa is already running.\n"},
        {"a runtime folder too deep, the cache folder not", deep / "runtime", folder.path() / "cache",
         fs::perms::owner_all, 0, ""},
        {"a runtime folder whose start lock cannot be opened", folder.path() / "runtime", folder.path() / "cache-2",
         fs::perms::owner_all, 0, "", true},
        {"a runtime folder whose start lock cannot be opened, a cache folder the group may write",
         folder.path() / "runtime-2", folder.path() / "shared-cache-2",
         fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read | fs::perms::others_exec, 1,
         "Orvessa is already running.\n", true},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = folder.path() / ("home-" + std::to_string(++run));
        for (const fs::path& made : {home / "config", home / "data", c.cache}) {
            fs::create_directories(made);
        }
        fs::permissions(c.cache, c.cachePermissions);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QString::fromStdString(home.string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
        environment.insert("XDG_CACHE_HOME", QString::fromStdString(c.cache.string()));
        environment.remove("XDG_RUNTIME_DIR");
        if (c.runtime) {
            fs::create_directories(*c.runtime);
            fs::permissions(*c.runtime, fs::perms::owner_all);
            environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(c.runtime->string()));
            if (c.runtimeLockBlocked)
                fs::create_directory(*c.runtime / "orvessa.socket.lock");
        }
        // No session bus: nothing of the machine's own session is touched.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString("unix:path=" + (home / "no-bus").string()));
        environment.insert("QT_QPA_PLATFORM", "offscreen");

        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(program, {});
        ASSERT_TRUE(first.waitForStarted(20000));
        const fs::path lock = home / "config" / "orvessa" / "orvessa.lock";
        QElapsedTimer waited;
        waited.start();
        while (!storage_test::holdsLock(pid_t(first.processId()), lock) && first.state() == QProcess::Running
               && waited.elapsed() < 20000) {
            first.waitForFinished(10);
        }
        ASSERT_TRUE(storage_test::holdsLock(pid_t(first.processId()), lock))
            << first.readAllStandardError().toStdString();

        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(program, {"orvessa://today"});
        ASSERT_TRUE(second.waitForFinished(20000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), c.secondExit);
        const QByteArray said = second.readAllStandardError();
        if (*c.secondSays != '\0') {
            EXPECT_TRUE(said.contains(c.secondSays)) << said.toStdString();
        } else {
            EXPECT_FALSE(said.contains("running")) << said.toStdString();
        }

        EXPECT_EQ(first.state(), QProcess::Running);
        first.terminate();
        EXPECT_TRUE(first.waitForFinished(20000));
        // Running with its lock, the first copy had nothing to warn about.
        EXPECT_FALSE(first.readAllStandardError().contains("could not check"));
    }
}

} // namespace
