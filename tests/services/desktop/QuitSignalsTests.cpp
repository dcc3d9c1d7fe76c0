// The signals that ask a program to end, handed to its main loop: each test runs a child of its own that
// builds what the programs build (a main loop, the signals, a background writer) and is signalled from
// outside, as the session manager or systemd would.
#include "services/desktop/QuitSignals.hpp"

#include "platform/storage/BackgroundWriter.hpp"
#include "platform/storage/UserDefaults.hpp"
#include "services/desktop/MainLoopExecutor.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"
#include "tests/services/desktop/ChildProcess.hpp"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

using platform::QuitSignals;

namespace {

// Exit codes of the children beside 0.
constexpr int loopDidNotEnd = 2;
constexpr int wrongSignal = 3;
constexpr int handedOverTooEarly = 4;
constexpr int formerHandlerLost = 5;

// The child's Qt application, with a time limit on its loop so that a signal that never arrives ends the
// test instead of hanging it.
class ChildApplication {
public:
    ChildApplication() : application_(argc_, argv_)
    {
        // Whatever the test runner left ignored: the programs start with the default actions.
        for (const int signal : QuitSignals::handled)
            std::signal(signal, SIG_DFL);
    }
    int exec()
    {
        QTimer::singleShot(20000, [] { QCoreApplication::exit(loopDidNotEnd); });
        return QCoreApplication::exec();
    }

private:
    int argc_ = 1;
    char name_[6] = "child";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication application_;
};

volatile std::sig_atomic_t formerHandlerRan = 0;
extern "C" void formerHandler(int) { formerHandlerRan = 1; }

class QuitSignalsTest : public ::testing::TestWithParam<int> {};

} // namespace

// A change handed to the background writer just before the signal still reaches the file: the signal ends
// the loop as Quit does, and the program's end waits for the write in flight (a slow disk's 200 ms).
TEST_P(QuitSignalsTest, ASignalToEndIsAQuitThatWaitsForTheWriteInFlight)
{
    const int expected = GetParam();
    storage_test::TemporaryFolder folder;
    const auto file = folder.path() / "settings.plist";
    ChildProcess child([&](const ChildProcess::Ready& ready) {
        ChildApplication application;
        int received = 0;
        {
            platform::MainLoopExecutor executor;
            auto writer = std::make_shared<platform::BackgroundWriter>(
                executor, platform::BackgroundWriter::Options {std::chrono::milliseconds(200)});
            const platform::UserDefaults defaults = platform::UserDefaults(file).writingInBackground(writer);
            QuitSignals quitSignals;
            QObject::connect(&quitSignals, &QuitSignals::quitRequested, [&received](int signal) {
                received = signal;
                QCoreApplication::quit();
            });
            quitSignals.start();
            defaults.set("use24Hour", platform::PropertyListValue::boolean(true));
            ready();
            if (const int code = application.exec(); code != 0)
                return code;
        }
        return received == expected ? 0 : wrongSignal;
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitUntilReady());
    ASSERT_TRUE(child.signal(expected));
    EXPECT_EQ(child.wait(), "exit 0");
    EXPECT_EQ(platform::UserDefaults(file).boolean("use24Hour"), true);
}

INSTANTIATE_TEST_SUITE_P(TermIntHup, QuitSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : info.param == SIGINT ? "SIGINT" : "SIGHUP");
                         });

// A signal that comes while the program is still starting is kept, and handed over once the loop runs.
TEST(QuitSignals, ASignalBeforeStartWaitsForTheLoop)
{
    ChildProcess child([](const ChildProcess::Ready&) {
        ChildApplication application;
        QuitSignals quitSignals;
        int received = 0;
        QObject::connect(&quitSignals, &QuitSignals::quitRequested, [&received](int signal) {
            received = signal;
            QCoreApplication::quit();
        });
        std::raise(SIGTERM);
        QCoreApplication::processEvents();
        if (received != 0)
            return handedOverTooEarly;
        quitSignals.start();
        if (const int code = application.exec(); code != 0)
            return code;
        return received == SIGTERM ? 0 : wrongSignal;
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.wait(), "exit 0");
}

// A program started with a signal ignored (nohup, a background job) keeps it ignored; the others are
// handed over, and the handlers the program had before come back when the object goes.
TEST(QuitSignals, AnIgnoredSignalStaysIgnoredAndTheFormerHandlersComeBack)
{
    ChildProcess child([](const ChildProcess::Ready&) {
        ChildApplication application;
        std::signal(SIGHUP, SIG_IGN);
        std::signal(SIGTERM, formerHandler);
        int received = 0;
        {
            QuitSignals quitSignals;
            QObject::connect(&quitSignals, &QuitSignals::quitRequested, [&received](int signal) {
                received = received != 0 ? received : signal;
                QCoreApplication::quit();
            });
            quitSignals.start();
            std::raise(SIGHUP);
            std::raise(SIGINT);
            if (const int code = application.exec(); code != 0)
                return code;
            if (received != SIGINT || formerHandlerRan != 0)
                return wrongSignal;
        }
        std::raise(SIGTERM);
        struct sigaction hangup {};
        ::sigaction(SIGHUP, nullptr, &hangup);
        return formerHandlerRan == 1 && hangup.sa_handler == SIG_IGN ? 0 : formerHandlerLost;
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.wait(), "exit 0");
}
