/*
 * Checks that AtomicFile failures are thrown as StorageError, with a what() text that names the
 * path and the system's own reason. The first test needs the superuser. It makes a file only the
 * superuser may read, then calls keepCopy as an ordinary user. The second test runs a table of
 * four failing calls: createFolders, the FolderLock constructor, keepCopy and replace. keepCopy
 * and replace take a FolderLock on the folder, so a lock is built before each of them.
 */
#include "platform/storage/AtomicFile.hpp"

#include "platform/storage/StorageError.hpp"
#include "tests/platform/storage/OrdinaryUser.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>

using namespace platform;

// Failures name the system's real reason. A copy of a file the user may neither read nor link (another
// user's, with the system's protection of hard links) falls back to copying the bytes, which fails for
// want of permission; that reason, and not the "Success" left over from cleaning up, is what is reported.
TEST(AtomicFileErrors, AFailedCopyReportsTheReasonTheSystemGave)
{
    if (!storage_test::runsAsSuperuser())
        GTEST_SKIP() << "needs a file owned by another user, which only the superuser can set up";
    // A value of 1 makes the kernel refuse to hard-link a file the user may not both read and
    // write. A missing or unreadable setting skips the test, as does any other value.
    std::ifstream protection("/proc/sys/fs/protected_hardlinks");
    int protectedLinks = 0;
    if (!(protection >> protectedLinks) || protectedLinks != 1)
        GTEST_SKIP() << "the system lets anyone link anyone's files, so the copy never falls back";

    storage_test::TemporaryFolder temporary;
    const auto folder = temporary.path() / "pending";
    std::filesystem::create_directory(folder);
    const auto file = folder / "notifications.json";
    storage_test::writeBytes(file, "{\"torn");
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0); // the superuser's, unreadable to the ordinary user

    const std::string message = storage_test::asOrdinaryUser(
        [&] {
            const AtomicFile::FolderLock lock(folder);
            return "kept " + AtomicFile::keepCopy(lock, file.filename().string());
        },
        {temporary.path(), folder});
    EXPECT_EQ(message, "threw: Could not keep a copy of " + file.string() + ": Permission denied.");
    // The failed copy leaves nothing behind in the folder, neither a partial copy nor a temporary
    // file.
    EXPECT_EQ(storage_test::entries(folder), std::set<std::string>{"notifications.json"});
}

TEST(AtomicFileErrors, MessagesNameTheFileAndTheReason)
{
    storage_test::TemporaryFolder temporary;
    const auto plain = temporary.path() / "plain";
    storage_test::writeBytes(plain, "");
    struct Case {
        const char* name;
        std::function<void()> act;
        std::string message;
    };
    // Each case pairs an action that must fail with the exact message expected. The reasons are
    // the system's standard error texts with a final full stop.
    const std::vector<Case> cases = {
        {"a folder under a file", [&] { AtomicFile::createFolders(plain / "inner"); },
         "Could not create the folder " + (plain / "inner").string() + ": Not a directory."},
        {"a lock on a missing folder", [&] { AtomicFile::FolderLock lock(temporary.path() / "missing"); },
         "Could not open the folder " + (temporary.path() / "missing").string() + ": No such file or directory."},
        {"a copy of a missing file",
         [&] {
             const AtomicFile::FolderLock lock(temporary.path());
             AtomicFile::keepCopy(lock, "missing");
         },
         "Could not keep a copy of " + (temporary.path() / "missing").string() + ": No such file or directory."},
        {"a file over a folder",
         [&] {
             std::filesystem::create_directory(temporary.path() / "taken");
             const AtomicFile::FolderLock lock(temporary.path());
             AtomicFile::replace(lock, "taken", "x");
         },
         "Could not write " + (temporary.path() / "taken").string() + ": Is a directory."},
    };
    // Each case must throw StorageError. A case that returns normally records a failure. Any other
    // exception type is not caught here and ends the test.
    for (const Case& c : cases) {
        // Tags any failure inside this iteration with the case name, so that the failing row can
        // be told apart.
        SCOPED_TRACE(c.name);
        try {
            c.act();
            ADD_FAILURE() << "no error";
        } catch (const StorageError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}
