#include "platform/storage/BackgroundWriter.hpp"

#include "platform/storage/PropertyListError.hpp"
#include "platform/storage/PropertyListXML.hpp"
#include "platform/storage/StorageError.hpp"
#include "platform/storage/UserDefaults.hpp"
#include "platform/tasks/ManualExecutor.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <optional>
#include <random>
#include <future>
#include <thread>

using namespace platform;
using Value = PropertyListValue;

namespace {

// Holds the writer inside a write until the test opens it, so that what happens meanwhile is seen.
class Gate {
public:
    void open() { opened_.set_value(); }
    void waitFromWrite()
    {
        entered_.set_value();
        opened_.get_future().wait();
    }
    void waitUntilEntered() { entered_.get_future().wait(); }

private:
    std::promise<void> opened_;
    std::promise<void> entered_;
};

} // namespace

TEST(BackgroundWriter, ABurstWaitingBehindARunningWriteIsWrittenOnceAsItsLastState)
{
    ManualExecutor executor;
    BackgroundWriter writer(executor);
    Gate gate;
    std::vector<int> written;  // touched by the writer's thread only until flush() returns
    writer.submit([&] {
        gate.waitFromWrite();
        written.push_back(0);
    });
    gate.waitUntilEntered();
    for (int value = 1; value <= 5; ++value)
        writer.submit([&written, value] { written.push_back(value); });
    gate.open();
    writer.flush();
    EXPECT_EQ(written, (std::vector<int>{0, 5}));
}

TEST(BackgroundWriter, OutcomesArriveOnTheExecutorAndAFailureDropsWhatWasToFollow)
{
    ManualExecutor executor;
    BackgroundWriter writer(executor);
    std::vector<std::string> heard;
    std::optional<StorageError> storage;
    std::vector<std::string> unwritten {"unset"};
    const auto caller = std::this_thread::get_id();
    writer.setFailureHandler([&](const BackgroundWriter::Failure& failure) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        heard.push_back("failed: " + failure.description);
        storage = failure.storage;
        unwritten = failure.unwritten;
    });

    // The failing write is held until what is to follow it has been asked for: a write that has already
    // ended before the request is no longer "so far" to it.
    Gate gate;
    writer.submit([] {});
    writer.afterWrites([&] { heard.push_back("written"); });
    writer.submit([&] {
        gate.waitFromWrite();
        throw StorageError(StorageError::Action::write, "x", ENOSPC);
    });
    writer.afterWrites([&] { heard.push_back("reloaded"); });
    gate.open();
    writer.flush();
    EXPECT_TRUE(heard.empty()) << "nothing runs on the writer's thread";
    executor.runAll();
    // The first write may or may not have been replaced by the failing one; either way the failure is
    // heard and nothing that was to follow it runs.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "failed: Could not write x: No space left on device.");
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "reloaded"), 0);
    // The error itself comes along, so that whoever tells the user can say it in the user's words.
    ASSERT_TRUE(storage);
    EXPECT_TRUE(unwritten.empty()) << "a write that names nothing";
    EXPECT_EQ(storage->action(), StorageError::Action::write);
    EXPECT_EQ(storage->path(), "x");
    EXPECT_EQ(storage->systemError(), ENOSPC);

    heard.clear();
    writer.afterWrites([&] { heard.push_back("nothing waiting"); });
    executor.runAll();
    EXPECT_EQ(heard, std::vector<std::string>{"nothing waiting"});
}

TEST(BackgroundWriter, DestroyingTheWriterFinishesTheWritesInFlight)
{
    ManualExecutor executor;
    std::atomic<int> written = 0;
    {
        BackgroundWriter writer(executor, {.syncDelay = std::chrono::milliseconds(200)});
        writer.submit([&] { written = 1; });
        writer.submit([&] { written = 2; });
    }
    EXPECT_EQ(written, 2);
}

namespace {

class BackgroundDefaultsTest : public ::testing::Test {
protected:
    storage_test::TemporaryFolder temporary;
    std::filesystem::path folder = temporary.path() / "orvessa";
    std::filesystem::path file = folder / "domain.plist";
    ManualExecutor executor;
    std::shared_ptr<BackgroundWriter> writer = std::make_shared<BackgroundWriter>(executor);
    UserDefaults defaults = UserDefaults(file).writingInBackground(writer);
    UserDefaults onDisk{file};
};

} // namespace

TEST_F(BackgroundDefaultsTest, ChangesAreSeenAtOnceAndReachTheFileTogether)
{
    onDisk.set("kept", Value::string("by someone else"));
    onDisk.set("gone", Value::integer(1));
    Gate gate;
    writer->submit([&] { gate.waitFromWrite(); });
    gate.waitUntilEntered();

    defaults.set("a", Value::integer(1));
    defaults.set("a", Value::integer(2));
    defaults.remove("gone");
    const UserDefaults copy = defaults;
    EXPECT_EQ(copy.integer("a"), 2);
    EXPECT_EQ(copy.value("gone"), std::nullopt);
    EXPECT_EQ(copy.string("kept"), "by someone else");
    EXPECT_EQ(onDisk.value("a"), std::nullopt) << "nothing written while the writer is busy";

    gate.open();
    writer->flush();
    EXPECT_EQ(onDisk.integer("a"), 2);
    EXPECT_EQ(onDisk.value("gone"), std::nullopt);
    EXPECT_EQ(onDisk.string("kept"), "by someone else");
    // Nothing left over from the writes: no temporary files.
    EXPECT_EQ(storage_test::entries(folder), std::set<std::string>{"domain.plist"});
}

TEST_F(BackgroundDefaultsTest, AValueTheFileCannotHoldIsRefusedAtOnce)
{
    EXPECT_THROW(defaults.set("bad", Value::string(std::string("a\0b", 3))), PropertyListError);
    EXPECT_EQ(defaults.value("bad"), std::nullopt);
    writer->flush();
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(BackgroundDefaultsTest, AFailedWriteIsHeardAndLookupsSeeTheFileAgain)
{
    // Something that is not a file where the file should be: every write of it fails, for root too.
    std::filesystem::create_directories(file);
    std::vector<std::string> heard;
    std::optional<StorageError> storage;
    std::vector<std::string> unwritten;
    writer->setFailureHandler([&](const BackgroundWriter::Failure& failure) {
        heard.push_back(failure.description);
        storage = failure.storage;
        unwritten = failure.unwritten;
    });
    // The writer held, so that the change is looked up before its write has failed.
    Gate gate;
    writer->submit([&] { gate.waitFromWrite(); });
    gate.waitUntilEntered();

    defaults.set("b", Value::string("with it"));
    defaults.set("a", Value::integer(2));
    EXPECT_EQ(defaults.integer("a"), 2);
    gate.open();
    writer->flush();
    executor.runAll();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0].find(file.string()), std::string::npos) << heard[0];
    // Both changes went in the one write that failed: the failure names each, so that the caller can say
    // which were lost.
    EXPECT_EQ(unwritten, (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->action(), StorageError::Action::readBeforeChange);
    EXPECT_EQ(storage->path(), file);
    EXPECT_EQ(storage->systemError(), EISDIR);
    EXPECT_EQ(defaults.value("a"), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

// A process whose changes are written in the background is killed at random moments: the file always
// holds one whole record, never a torn one, and records only move forward.
TEST(BackgroundWriterCrash, AKilledProcessLeavesTheLastCompletedWriteWhole)
{
    storage_test::TemporaryFolder temporary;
    const auto file = temporary.path() / "orvessa" / "domain.plist";
    UserDefaults(file).set("record", Value::integer(0));
    const std::string padding(4096, 'x');  // a record of a few pages, so that a torn write would show

    // Kill moments scaled to how long one write takes here and now (far longer under the sanitizers or on
    // a loaded machine), evenly on a logarithmic scale from a fifth of a write to ten writes.
    const auto started = std::chrono::steady_clock::now();
    constexpr int probes = 5;
    for (int i = 0; i < probes; ++i)
        UserDefaults(file).set("record", Value::integer(0));
    const double writeMicroseconds =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count() / probes;
    std::mt19937 random(20251216);
    std::uniform_real_distribution<double> logDelay(std::log(0.2 * writeMicroseconds), std::log(10.0 * writeMicroseconds));
    std::int64_t lastSeen = 0;
    int advanced = 0;
    for (int kill = 0; kill < 60; ++kill) {
        // The kill moment counts from the child's first completed write, not from the fork.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            ManualExecutor executor;
            auto writer = std::make_shared<BackgroundWriter>(executor);
            const UserDefaults defaults = UserDefaults(file).writingInBackground(writer);
            for (std::int64_t sequence = lastSeen + 1;; ++sequence) {
                defaults.set("record", Value::dictionary({{"sequence", Value::integer(sequence)},
                                                          {"padding", Value::string(padding)}}));
                if (sequence == lastSeen + 1) {
                    // The first record is on the disk before the parent starts counting towards its kill:
                    // starting the writer's thread costs far more than a write under the sanitizers, and a
                    // child killed before any write shows nothing.
                    writer->flush();
                    const char byte = 1;
                    [[maybe_unused]] const auto written = ::write(ready[1], &byte, 1);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(std::int64_t(std::exp(logDelay(random)))));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        SCOPED_TRACE("after kill " + std::to_string(kill));
        PropertyListValue root = Value::boolean(false);
        ASSERT_NO_THROW(root = PropertyListXML::decode(storage_test::readBytes(file)));
        const auto* record = root.asDictionary()->at("record").asDictionary();
        std::int64_t sequence = 0;
        if (record == nullptr) {
            ASSERT_EQ(root.asDictionary()->at("record"), Value::integer(0));
        } else {
            EXPECT_EQ(*record->at("padding").asString(), padding);
            sequence = *record->at("sequence").asInteger();
        }
        ASSERT_GE(sequence, lastSeen) << "an older record came back";
        if (sequence != lastSeen)
            ++advanced;
        lastSeen = sequence;
    }
    EXPECT_GT(advanced, 0) << "the kills all came before any write: the test proved nothing";
}
