#include "platform/storage/DocumentFile.hpp"

#include "platform/storage/StorageError.hpp"
#include "platform/storage/UserDefaults.hpp"
#include "tests/platform/storage/OrdinaryUser.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using storage_test::entries;
using storage_test::readBytes;
using storage_test::writeBytes;
using Names = std::set<std::string>;

namespace {

class DocumentFileTest : public ::testing::Test {
protected:
    storage_test::TemporaryFolder temporary;
    std::filesystem::path folder = temporary.path();
    std::filesystem::path file = folder / "Prayer-Times.csv";
};

unsigned modeOf(const std::filesystem::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The umask for one scope.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

std::string errorOf(const std::function<void()>& act)
{
    try {
        act();
    } catch (const StorageError& error) {
        return error.what();
    }
    return "no error";
}

// Whether the process holds a file inside `folder` open (not the folder itself).
bool holdsAFileIn(pid_t process, const std::filesystem::path& folder)
{
    std::error_code error;
    const std::string inside = folder.string() + "/";
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(process) + "/fd", error), end;
         !error && it != end; it.increment(error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(it->path(), unreadable).string().starts_with(inside))
            return true;
    }
    return false;
}

bool hasUnnamedFiles(const std::filesystem::path& folder)
{
    const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

} // namespace

// An export is made to be shared: a new one gets the mode any new document of the user's gets (0666 less
// the umask), while the program's own stores stay the owner's alone. An export over an older file keeps
// the permissions the user gave that file, whatever the umask.
TEST_F(DocumentFileTest, AnExportGetsTheUsersOrdinaryModeAndAReplacedFileKeepsItsOwn)
{
    struct Case {
        mode_t umask;
        std::optional<mode_t> old; // the mode of the file replaced, if any
        unsigned mode;
    };
    const std::vector<Case> cases = {
        {022, std::nullopt, 0644},
        {077, std::nullopt, 0600},
        {022, 0600, 0600},
        {022, 0640, 0640},
        {077, 0664, 0664},
        {002, 0600, 0600},
        {022, 0755, 0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("umask " + std::to_string(c.umask) + ", replacing " + (c.old ? std::to_string(*c.old) : "none"));
        std::filesystem::remove(file);
        if (c.old) {
            writeBytes(file, "an older export");
            ASSERT_EQ(::chmod(file.c_str(), *c.old), 0);
        }
        const ScopedUmask mask(c.umask);
        DocumentFile::write(file, "Date,Fajr\n");
        EXPECT_EQ(modeOf(file), c.mode);
        EXPECT_EQ(readBytes(file), "Date,Fajr\n");
        EXPECT_EQ(entries(folder), Names{"Prayer-Times.csv"});
    }

    const ScopedUmask open(0);
    const auto store = folder / "orvessa" / "org.orvessa.app.plist";
    UserDefaults(store).set("k", PropertyListValue::integer(1));
    EXPECT_EQ(modeOf(store), 0600u);
    EXPECT_EQ(modeOf(store.parent_path()), 0700u);
}

// A writer killed while it writes leaves the old export (or none) and no temporary file: the new one has
// no name until it is whole. Where the file system has no unnamed files, the next write clears the
// temporary file the killed one left.
TEST_F(DocumentFileTest, AWriterKilledMidwayLeavesNoTemporaryFile)
{
    const bool unnamed = hasUnnamedFiles(folder);
    // Large enough that the write and its flush take far longer than noticing the open file.
    const std::string bytes(16 << 20, 'x');
    int killedMidway = 0;
    for (int round = 0; round < 20 && killedMidway < 4; ++round) {
        const bool replacing = round % 2 == 1;
        std::filesystem::remove(file);
        if (replacing)
            writeBytes(file, "the older export\n");
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            try {
                DocumentFile::write(file, bytes);
            } catch (...) {
            }
            ::_exit(0);
        }
        bool midway = false;
        int status = 0;
        while (!(midway = holdsAFileIn(writer, folder)) && ::waitpid(writer, &status, WNOHANG) == 0) {
        }
        if (!midway)
            continue; // it finished first: nothing learnt, try again
        ::kill(writer, SIGKILL);
        ::waitpid(writer, &status, 0);
        if (!WIFSIGNALED(status))
            continue; // on a busy machine the writer may still have finished before the signal
        ++killedMidway;

        SCOPED_TRACE("round " + std::to_string(round));
        Names left = entries(folder);
        if (left.erase("Prayer-Times.csv") == 1) {
            // The old export, or (killed after the rename) the whole new one; never a part.
            const std::string now = readBytes(file);
            EXPECT_TRUE((replacing && now == "the older export\n") || now == bytes) << now.size() << " bytes";
        } else {
            EXPECT_FALSE(replacing) << "the older export is gone";
        }
        if (unnamed) {
            EXPECT_EQ(left, Names{});
        } else {
            EXPECT_LE(left.size(), 1u);
            DocumentFile::write(file, "Date\n");
            EXPECT_EQ(entries(folder), Names{"Prayer-Times.csv"});
        }
    }
    EXPECT_GT(killedMidway, 0);

    // Temporary files of this name left by a writer before this one are cleared; others' are not touched.
    writeBytes(folder / ".Prayer-Times.csv.tmp-Ab3dEf", "xxx");
    writeBytes(folder / ".Ramadan.csv.tmp-Ab3dEf", "xxx");
    DocumentFile::write(file, "Date\n");
    EXPECT_EQ(entries(folder), (Names{"Prayer-Times.csv", ".Ramadan.csv.tmp-Ab3dEf"}));
}

// A folder that takes no new files (read-only, or another user's) still lets a writable file in it be
// overwritten in place; when even that is refused, the error says so and the file is as it was.
TEST_F(DocumentFileTest, AWritableFileInAReadOnlyFolderIsWrittenInPlace)
{
    const auto shared = folder / "shared";
    std::filesystem::create_directory(shared);
    const auto writable = shared / "Prayer-Times.csv";
    const auto readOnly = shared / "Ramadan.csv";
    writeBytes(writable, "the older export, longer than the new one\n");
    writeBytes(readOnly, "kept\n");
    ASSERT_EQ(::chmod(writable.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    // Handed over before the folder loses its write permission.
    const std::vector<std::filesystem::path> fixture = {folder, shared, writable, readOnly};
    if (storage_test::runsAsSuperuser()) {
        for (const auto& path : fixture) {
            ASSERT_EQ(::lchown(path.c_str(), storage_test::ordinaryUser, storage_test::ordinaryGroup), 0);
        }
    }
    ASSERT_EQ(::chmod(shared.c_str(), 0555), 0);

    const std::string results = storage_test::asOrdinaryUser([&] {
        std::string found;
        for (const auto& target : {writable, readOnly, shared / "Hijri-Prayer-Times.csv"})
            found += errorOf([&] { DocumentFile::write(target, "Date,Fajr\n"); }) + "\n";
        return found;
    });
    EXPECT_EQ(results, "no error\n"
                       "“Ramadan.csv” is read-only.\n"
                           "Could not create a file in " + shared.string() + ": Permission denied.\n");
    EXPECT_EQ(readBytes(writable), "Date,Fajr\n");
    EXPECT_EQ(readBytes(readOnly), "kept\n");
    EXPECT_EQ(entries(shared), (Names{"Prayer-Times.csv", "Ramadan.csv"}));
}

// A file the user may not write is refused with an error that says so, and stays as it was: the export
// does not replace it behind the user's back although the folder would let it. The error names the file
// as the user chose it, a link included.
TEST_F(DocumentFileTest, AFileTheUserMayNotWriteIsRefusedAndKept)
{
    struct Case {
        const char* name;
        mode_t mode;
    };
    const std::vector<Case> cases = {{"read-only.csv", 0444}, {"owner-read.csv", 0400}, {"executable.ics", 0555}};
    std::vector<std::filesystem::path> fixture = {folder};
    for (const Case& c : cases) {
        writeBytes(folder / c.name, "the user's own\n");
        ASSERT_EQ(::chmod((folder / c.name).c_str(), c.mode), 0);
        fixture.push_back(folder / c.name);
    }
    std::filesystem::create_symlink("read-only.csv", folder / "link.csv");
    fixture.push_back(folder / "link.csv");
    const Names before = entries(folder);

    const std::string results = storage_test::asOrdinaryUser(
        [&] {
            std::string found;
            for (const char* name : {"read-only.csv", "owner-read.csv", "executable.ics", "link.csv"}) {
                try {
                    DocumentFile::write(folder / name, "Date,Fajr\n");
                    found += "written\n";
                } catch (const DocumentFile::ReadOnlyError& error) {
                    found += error.name() + ": " + error.what() + "\n";
                }
            }
            return found;
        },
        fixture);
    EXPECT_EQ(results, "read-only.csv: “read-only.csv” is read-only.\n"
                       "owner-read.csv: “owner-read.csv” is read-only.\n"
                       "executable.ics: “executable.ics” is read-only.\n"
                       "link.csv: “link.csv” is read-only.\n");
    EXPECT_EQ(entries(folder), before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readBytes(folder / c.name), "the user's own\n");
        EXPECT_EQ(modeOf(folder / c.name), c.mode);
    }
}

// A file with other hard links is written in place: every name of it shows the export (a rename would
// leave the other names with the old content), and it stays one file with its mode.
TEST_F(DocumentFileTest, AFileWithOtherHardLinksIsWrittenInPlaceForEveryName)
{
    const auto archive = folder / "archive";
    std::filesystem::create_directory(archive);
    const auto other = archive / "times.csv";
    writeBytes(file, "an older export, longer than the new one\n");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(::link(file.c_str(), other.c_str()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    for (const auto& [chosen, text] : {std::pair{file, "Date,Fajr\n"}, std::pair{other, "Date\n"}}) {
        SCOPED_TRACE(chosen.string());
        const ScopedUmask mask(022);
        DocumentFile::write(chosen, text);
        EXPECT_EQ(readBytes(file), text);
        EXPECT_EQ(readBytes(other), text);
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        EXPECT_EQ(entries(folder), (Names{"Prayer-Times.csv", "archive"}));
        EXPECT_EQ(entries(archive), Names{"times.csv"});
    }
}

// A link chosen as the export's place is written through: the file it leads to gets the export and the
// link stays a link.
TEST_F(DocumentFileTest, ALinkIsWrittenThroughToItsTarget)
{
    const auto documents = folder / "documents";
    const auto links = folder / "links";
    std::filesystem::create_directories(documents);
    std::filesystem::create_directories(links);
    writeBytes(documents / "times.csv", "old\n");
    struct Case {
        const char* name;
        std::filesystem::path link;
        std::filesystem::path linksTo;
        std::filesystem::path target;
    };
    const std::vector<Case> cases = {
        {"relative", links / "relative.csv", "../documents/times.csv", documents / "times.csv"},
        {"absolute", links / "absolute.csv", documents / "times.csv", documents / "times.csv"},
        {"to a link", links / "chain.csv", "relative.csv", documents / "times.csv"},
        {"to no file yet", links / "new.csv", "../documents/new.csv", documents / "new.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_symlink(c.linksTo, c.link);
        const std::string text = std::string("written through ") + c.name + "\n";
        DocumentFile::write(c.link, text);
        EXPECT_TRUE(std::filesystem::is_symlink(c.link));
        EXPECT_EQ(std::filesystem::read_symlink(c.link), c.linksTo);
        EXPECT_EQ(readBytes(c.target), text);
    }
    EXPECT_EQ(entries(documents), (Names{"new.csv", "times.csv"}));
    EXPECT_EQ(entries(links), (Names{"absolute.csv", "chain.csv", "new.csv", "relative.csv"}));
}

// What cannot take an export gets a clear error and is left as it was.
TEST_F(DocumentFileTest, WhatCannotTakeAnExportIsReportedAndLeftAsItWas)
{
    std::filesystem::create_directory(folder / "a folder");
    ASSERT_EQ(::mkfifo((folder / "a pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("loop-b", folder / "loop-a");
    std::filesystem::create_symlink("loop-a", folder / "loop-b");
    using Action = StorageError::Action;
    struct Case {
        std::filesystem::path target;
        std::string message;
        // What the error carries, for the user's own words: what failed, and why.
        Action action;
        int systemError; // 0: not a regular file
    };
    const std::vector<Case> cases = {
        {folder / "a folder", "Could not write " + (folder / "a folder").string() + ": Is a directory.", Action::write,
         EISDIR},
        {folder / "a pipe", "Could not write " + (folder / "a pipe").string() + ": it is not a regular file.",
         Action::write, 0},
        {folder / "missing" / "times.csv",
         "Could not write " + (folder / "missing" / "times.csv").string() + ": No such file or directory.",
         Action::write, ENOENT},
        {folder / "loop-a",
         "Could not follow the link " + (folder / "loop-a").string() + ": Too many levels of symbolic links.",
         Action::followLink, ELOOP},
    };
    const Names before = entries(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.string());
        try {
            DocumentFile::write(c.target, "Date\n");
            ADD_FAILURE() << "no error";
        } catch (const StorageError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
            EXPECT_EQ(error.action(), c.action);
            EXPECT_EQ(error.path(), c.target);
            EXPECT_EQ(error.systemError(), c.systemError);
            EXPECT_EQ(error.isNotRegularFile(), c.systemError == 0);
        }
    }
    EXPECT_EQ(entries(folder), before);
    EXPECT_TRUE(std::filesystem::is_fifo(folder / "a pipe"));
}
