#include "platform/storage/InstanceLock.hpp"

#include "tests/platform/storage/TemporaryFolder.hpp"
#include "tests/services/desktop/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>

using platform::InstanceLock;

namespace platform {

void PrintTo(InstanceLock::State state, std::ostream* out)
{
    switch (state) {
    case InstanceLock::State::held: *out << "held"; break;
    case InstanceLock::State::taken: *out << "taken"; break;
    case InstanceLock::State::unavailable: *out << "unavailable"; break;
    }
}

} // namespace platform

namespace {

namespace fs = std::filesystem;

// One holder at a time, in this process as in another; the lock goes with its holder.
TEST(InstanceLock, OneHolderAtATimeAndTheLockGoesWithIt)
{
    storage_test::TemporaryFolder folder;
    // Missing folders are made, closed to others like the program's other folders.
    const fs::path file = folder.path() / "config" / "orvessa" / "orvessa.lock";
    {
        const InstanceLock first(file);
        EXPECT_EQ(first.state(), InstanceLock::State::held);
        EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
        const InstanceLock second(file);
        EXPECT_EQ(second.state(), InstanceLock::State::taken);
    }
    const InstanceLock afterwards(file);
    EXPECT_EQ(afterwards.state(), InstanceLock::State::held);
}

// A try with patience waits while another holds the lock, as for a copy in the middle of its start, and
// reports the lock taken only once its patience is spent; a free one it takes.
TEST(InstanceLock, ATryWithPatienceGivesUpOnlyOnceItIsSpent)
{
    using namespace std::chrono_literals;
    storage_test::TemporaryFolder folder;
    const fs::path file = folder.path() / "orvessa.socket.lock";
    std::optional<InstanceLock> holder(std::in_place, file);
    ASSERT_EQ(holder->state(), InstanceLock::State::held);
    const auto started = std::chrono::steady_clock::now();
    const InstanceLock waiting(file, 100ms);
    EXPECT_EQ(waiting.state(), InstanceLock::State::taken);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);

    holder.reset();
    EXPECT_EQ(InstanceLock(file, 20s).state(), InstanceLock::State::held);
}

// Where no lock can be had, that is said rather than guessed: nothing then tells whether a copy runs.
TEST(InstanceLock, WhereTheFileCannotBeMadeTheLockIsUnavailable)
{
    storage_test::TemporaryFolder folder;
    std::ofstream(folder.path() / "not-a-folder") << "a file";
    fs::create_directory(folder.path() / "a-folder");
    for (const fs::path& file : {folder.path() / "not-a-folder" / "orvessa.lock", folder.path() / "a-folder"}) {
        SCOPED_TRACE(file.string());
        const InstanceLock lock(file);
        EXPECT_EQ(lock.state(), InstanceLock::State::unavailable);
    }
}

// A copy that is killed frees the lock at once, even while a program it started still runs: the next
// start is not kept out by a lock nobody holds.
TEST(InstanceLock, AKilledHolderFreesTheLockThoughAProgramItStartedRunsOn)
{
    storage_test::TemporaryFolder folder;
    const fs::path file = folder.path() / "orvessa.lock";
    // The program the holder starts reads this pipe until the test closes it, so it outlives the holder.
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    ChildProcess holder([&](const ChildProcess::Ready& ready) {
        const InstanceLock lock(file);
        if (lock.state() != InstanceLock::State::held)
            return 1;
        // Until its exec the started program shares every descriptor; this pipe closes at the exec.
        int execEnds[2];
        if (::pipe2(execEnds, O_CLOEXEC) != 0)
            return 2;
        const pid_t started = ::fork();
        if (started == 0) {
            ::dup2(pipeEnds[0], STDIN_FILENO);
            ::execlp("cat", "cat", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(execEnds[1]);
        char byte = 0;
        while (::read(execEnds[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ready();
        for (;;)
            ::pause();
    });
    ::close(pipeEnds[0]);
    ASSERT_TRUE(holder.waitUntilReady(20000));
    EXPECT_EQ(InstanceLock(file).state(), InstanceLock::State::taken);

    ASSERT_TRUE(holder.signal(SIGKILL));
    EXPECT_EQ(holder.wait(20000), "signal 9");
    EXPECT_EQ(InstanceLock(file).state(), InstanceLock::State::held);
    ::close(pipeEnds[1]);
}

} // namespace
