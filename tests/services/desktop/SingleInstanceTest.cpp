#include "services/desktop/SingleInstance.hpp"

#include "tests/platform/storage/TemporaryFolder.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

using platform::SingleInstance;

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

    QString path() const { return QString::fromStdString(folder.path().string()); }

    std::unique_ptr<SingleInstance> primary()
    {
        application();
        auto instance = std::make_unique<SingleInstance>(QStringLiteral("orvessa"), path());
        EXPECT_EQ(instance->start(QString()), SingleInstance::Role::primary);
        QObject::connect(instance.get(), &SingleInstance::messageReceived,
                         [this](const QString& message) { received.push_back(message); });
        return instance;
    }

    // Runs the event loop until `count` messages arrived or two seconds passed.
    void waitFor(std::size_t count)
    {
        QElapsedTimer timer;
        timer.start();
        while (received.size() < count && timer.elapsed() < 2000) {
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

TEST_F(SingleInstanceTest, ASocketAndALockLeftByAKilledCopyDoNotStopTheNextStart)
{
    application();
    const std::string socketFile = (folder.path() / "orvessa.socket").string();
    // A socket file that nobody listens on any more.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketFile.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    // The start lock of a copy that died while holding it.
    const pid_t child = ::fork();
    if (child == 0) {
        QLockFile lock(QString::fromStdString(socketFile + ".lock"));
        lock.lock();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(std::filesystem::exists(socketFile + ".lock"));

    auto first = primary();
    SingleInstance second(QStringLiteral("orvessa"), path());
    EXPECT_EQ(second.start(QStringLiteral("orvessa://today")), SingleInstance::Role::secondary);
    waitFor(1);
    EXPECT_EQ(received, std::vector<QString> {"orvessa://today"});
}

TEST_F(SingleInstanceTest, WithoutAFolderThereIsNoSocket)
{
    application();
    SingleInstance nowhere(QStringLiteral("orvessa"), path() + QStringLiteral("/missing"));
    EXPECT_EQ(nowhere.start(QString()), SingleInstance::Role::failed);
}

TEST_F(SingleInstanceTest, TheRuntimeFolderIsPreferredAndOtherwiseAPrivateOne)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", path().toUtf8());
    EXPECT_EQ(SingleInstance::defaultFolder(), path());
    qputenv("XDG_RUNTIME_DIR", "relative/folder");
    const QString fallback = SingleInstance::defaultFolder();
    EXPECT_TRUE(fallback.endsWith(QStringLiteral("/orvessa-") + QString::number(::getuid()))) << fallback.toStdString();
    EXPECT_EQ(std::filesystem::status(fallback.toStdString()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", saved);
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
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", path());
        environment.insert("XDG_CONFIG_HOME", path() + "/config");
        environment.insert("XDG_DATA_HOME", path() + "/data");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        second.setProcessEnvironment(environment);
        second.start(program, arguments);
        ASSERT_TRUE(second.waitForStarted(5000));
        // Keep the first copy's loop turning while the second one talks to it.
        QElapsedTimer timer;
        timer.start();
        while (second.state() != QProcess::NotRunning && timer.elapsed() < 10000) {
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

} // namespace
