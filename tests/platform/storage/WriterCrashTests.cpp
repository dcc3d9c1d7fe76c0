#include "platform/storage/PropertyListXML.hpp"
#include "platform/storage/UserDefaults.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

using namespace platform;

namespace {

constexpr std::size_t recordSize = 2048;

// A record of about the size of the stored preferences whose every byte follows from its sequence
// number, so that any mixture of two records, or a record cut short, is told apart from a whole one.
PropertyListData record(std::uint64_t sequence)
{
    PropertyListData bytes(recordSize);
    for (std::size_t i = 0; i < 8; ++i)
        bytes[i] = std::uint8_t(sequence >> (8 * i));
    for (std::size_t i = 8; i < recordSize; ++i)
        bytes[i] = std::uint8_t(sequence * 131 + i * 7);
    return bytes;
}

// The sequence number of a whole record, none for anything else.
std::optional<std::uint64_t> sequenceOf(const PropertyListData& bytes)
{
    if (bytes.size() != recordSize)
        return std::nullopt;
    std::uint64_t sequence = 0;
    for (std::size_t i = 0; i < 8; ++i)
        sequence |= std::uint64_t(bytes[i]) << (8 * i);
    if (bytes != record(sequence))
        return std::nullopt;
    return sequence;
}

} // namespace

// A writer process saves one record after another under one key and is killed at random moments, over
// and over. After every kill the file parses, holds a whole record that is the last one seen or a newer
// one, and keeps the other key untouched; at most the one temporary file of the interrupted save is left,
// and the next save clears it.
TEST(WriterCrash, AKilledWriterLeavesTheOldOrTheNewRecordNeverAMixture)
{
    storage_test::TemporaryFolder temporary;
    const auto folder = temporary.path() / "orvessa";
    const auto file = folder / "org.orvessa.app.plist";
    const UserDefaults defaults(file);
    const std::string key = "preferences.v1";
    const PropertyListValue untouched = PropertyListValue::data(record(999999));
    defaults.set("flight.v1", untouched);
    defaults.set(key, PropertyListValue::data(record(0)));

    // How long one save takes here and now: a few milliseconds on an idle disk, far more under the
    // sanitizers or on a loaded machine. The kill moments are scaled to it so that kills land inside
    // the first save as well as after several saves, whatever the machine.
    const auto started = std::chrono::steady_clock::now();
    constexpr int probes = 5;
    for (int i = 0; i < probes; ++i)
        defaults.set(key, PropertyListValue::data(record(0)));
    const double saveMicroseconds =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count() / probes;

    // Fixed seed: the same spread of kill moments on every run, evenly on a logarithmic scale from a
    // tenth of a save to eight saves.
    std::mt19937 random(20240229);
    std::uniform_real_distribution<double> logDelay(std::log(0.1 * saveMicroseconds), std::log(8.0 * saveMicroseconds));
    std::uint64_t lastSeen = 0;
    int advanced = 0;
    int interrupted = 0;
    constexpr int kills = 200;
    for (int kill = 0; kill < kills; ++kill) {
        const std::uint64_t first = lastSeen + 1;
        // The kill moment counts from the writer's first save, not from the fork: on a loaded machine the
        // new process may not run for longer than the whole spread of moments, and a writer killed before
        // it saved anything shows nothing.
        int saving[2];
        ASSERT_EQ(::pipe(saving), 0);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            ::close(saving[0]);
            const char byte = 1;
            [[maybe_unused]] const auto written = ::write(saving[1], &byte, 1);
            try {
                for (std::uint64_t sequence = first;; ++sequence)
                    defaults.set(key, PropertyListValue::data(record(sequence)));
            } catch (...) {
            }
            ::_exit(1);
        }
        ::close(saving[1]);
        char byte = 0;
        const bool heard = ::read(saving[0], &byte, 1) == 1;
        ::close(saving[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(std::int64_t(std::exp(logDelay(random)))));
        ASSERT_EQ(::kill(writer, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(heard) << "the writer never started";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: a save failed";

        SCOPED_TRACE("after kill " + std::to_string(kill));
        PropertyListValue root = PropertyListValue::boolean(false);
        ASSERT_NO_THROW(root = PropertyListXML::decode(storage_test::readBytes(file)));
        const auto* entries = root.asDictionary();
        ASSERT_NE(entries, nullptr);
        ASSERT_EQ(entries->size(), 2u);
        EXPECT_EQ(entries->at("flight.v1"), untouched);
        const auto* bytes = entries->at(key).asData();
        ASSERT_NE(bytes, nullptr);
        const auto sequence = sequenceOf(*bytes);
        ASSERT_TRUE(sequence) << "a mixture of records";
        ASSERT_TRUE(*sequence == lastSeen || *sequence >= first) << "an older record came back";
        if (*sequence != lastSeen)
            ++advanced;
        lastSeen = *sequence;

        auto names = storage_test::entries(folder);
        names.erase(file.filename().string());
        ASSERT_LE(names.size(), 1u);
        if (!names.empty()) {
            EXPECT_TRUE(names.begin()->starts_with(".org.orvessa.app.plist.tmp-")) << *names.begin();
            ++interrupted;
        }
    }
    // The kills must both land between saves and in the middle of them, or the test proves nothing.
    EXPECT_GT(advanced, 0);
    EXPECT_GT(interrupted, 0);
    std::printf("%d kills: the record advanced after %d, a save was cut short by %d\n", kills, advanced, interrupted);

    defaults.set(key, PropertyListValue::data(record(lastSeen + 1)));
    EXPECT_EQ(storage_test::entries(folder), std::set<std::string>{file.filename().string()});
}
