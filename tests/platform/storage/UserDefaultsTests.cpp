#include "platform/storage/UserDefaults.hpp"

#include "platform/storage/BackgroundWriter.hpp"
#include "platform/storage/PropertyListError.hpp"
#include "platform/storage/PropertyListXML.hpp"
#include "platform/storage/StorageError.hpp"
#include "platform/tasks/ManualExecutor.hpp"
#include "tests/platform/storage/OrdinaryUser.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <thread>

using namespace platform;
using storage_test::entries;
using storage_test::readBytes;
using storage_test::writeBytes;
using Value = PropertyListValue;
using Names = std::set<std::string>;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    storage_test::TemporaryFolder temporary;
    std::filesystem::path folder = temporary.path() / "orvessa";
    std::filesystem::path file = folder / "domain.plist";
    UserDefaults defaults{file};
};

const std::string unparseable = "<plist><dict><key>preferences.v1</key><data>eyJh"; // torn by someone else

} // namespace

TEST_F(UserDefaultsTest, ValuesComeBackWithTheirKindAndTypedLookupsCheckIt)
{
    const std::vector<std::pair<std::string, Value>> stored = {
        {"data", Value::data("{\"a\":1}")},
        {"string", Value::string("{\"a\":1}")},
        {"integer", Value::integer(-3)},
        {"real", Value::real(2.5)},
        {"boolean", Value::boolean(false)},
        {"date", Value::date(Heliq::Date::sinceReferenceDate(1.5))},
        {"array", Value::array({Value::integer(1)})},
        {"dictionary", Value::dictionary({{"k", Value::string("v")}})},
    };
    for (const auto& [key, value] : stored)
        defaults.set(key, value);

    for (const auto& [key, value] : stored) {
        SCOPED_TRACE(key);
        EXPECT_EQ(defaults.value(key), value);
        // Each typed lookup answers for its own kind only.
        EXPECT_EQ(defaults.data(key).has_value(), key == "data");
        EXPECT_EQ(defaults.string(key).has_value(), key == "string");
        EXPECT_EQ(defaults.integer(key).has_value(), key == "integer");
        EXPECT_EQ(defaults.real(key).has_value(), key == "real");
        EXPECT_EQ(defaults.boolean(key).has_value(), key == "boolean");
        EXPECT_EQ(defaults.date(key).has_value(), key == "date");
        EXPECT_EQ(defaults.array(key).has_value(), key == "array");
        EXPECT_EQ(defaults.dictionary(key).has_value(), key == "dictionary");
    }
    EXPECT_EQ(defaults.data("data"), (PropertyListData{'{', '"', 'a', '"', ':', '1', '}'}));
    EXPECT_EQ(defaults.boolean("boolean"), false);
    EXPECT_EQ(defaults.value("missing"), std::nullopt);

    // A second object on the same file (another process, say) sees the same domain.
    EXPECT_EQ(UserDefaults(file).string("string"), "{\"a\":1}");
}

TEST_F(UserDefaultsTest, SetReplacesAndRemoveDeletesOnlyItsKey)
{
    defaults.set("a", Value::integer(1));
    defaults.set("b", Value::integer(2));
    defaults.set("a", Value::string("one"));
    defaults.remove("b");
    EXPECT_EQ(defaults.value("a"), Value::string("one"));
    EXPECT_EQ(defaults.value("b"), std::nullopt);
    EXPECT_EQ(PropertyListXML::decode(readBytes(file)), Value::dictionary({{"a", Value::string("one")}}));
}

TEST_F(UserDefaultsTest, LookupsReadTheFileAsItIsNow)
{
    EXPECT_EQ(defaults.value("k"), std::nullopt); // no folder, no file: empty, and nothing is created
    EXPECT_FALSE(std::filesystem::exists(folder));

    defaults.set("k", Value::integer(1));
    EXPECT_EQ(defaults.integer("k"), 1);
    // Someone else replaces the file between two lookups.
    writeBytes(file, PropertyListXML::encode(Value::dictionary({{"k", Value::integer(2)}})));
    EXPECT_EQ(defaults.integer("k"), 2);
    std::filesystem::remove(file);
    EXPECT_EQ(defaults.integer("k"), std::nullopt);
}

TEST_F(UserDefaultsTest, WritesLeaveOnlyTheDomainFileInAPrivateFolder)
{
    defaults.set("k", Value::data(std::string(2000, 'x')));
    defaults.set("k", Value::data(std::string(10, 'y')));
    EXPECT_EQ(entries(folder), Names{"domain.plist"});

    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultsTest, RemovingAMissingKeyWritesNothing)
{
    defaults.remove("k");
    EXPECT_FALSE(std::filesystem::exists(folder));

    defaults.set("other", Value::boolean(true));
    const auto before = std::filesystem::last_write_time(file);
    const std::string bytes = readBytes(file);
    defaults.remove("k");
    EXPECT_EQ(readBytes(file), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(file), before);
}

// A temporary file left by a writer that was killed before its rename is cleared by the next write.
TEST_F(UserDefaultsTest, ANewWriteClearsTemporariesOfAKilledWriter)
{
    defaults.set("k", Value::integer(1));
    writeBytes(folder / ".domain.plist.tmp-Ab3dEf", "<plist><dict><key>k</key><inte");
    writeBytes(folder / ".other.plist.tmp-Ab3dEf", "another domain's, in the middle of its own write");
    defaults.set("k", Value::integer(2));
    EXPECT_EQ(entries(folder), (Names{"domain.plist", ".other.plist.tmp-Ab3dEf"}));
}

// Lookups never write: an unparseable file reads as empty and stays exactly as it was.
TEST_F(UserDefaultsTest, AnUnparseableFileReadsAsEmptyAndIsNeverTouchedByLookups)
{
    const std::vector<std::string> contents = {
        unparseable,
        "not a property list at all",
        "<plist><array><string>a top level that is not a dictionary</string></array></plist>",
        std::string("\x00\xff\x00", 3),
    };
    std::filesystem::create_directories(folder);
    for (const auto& content : contents) {
        writeBytes(file, content);
        EXPECT_EQ(defaults.value("preferences.v1"), std::nullopt);
        EXPECT_EQ(defaults.data("preferences.v1"), std::nullopt);
        EXPECT_EQ(readBytes(file), content);
        EXPECT_EQ(entries(folder), Names{"domain.plist"});
    }
}

// Policy: a write next to an unparseable file first keeps that file's bytes as "<file>.unreadable" (then
// "-2", ...), then saves; the user's data survives and saving goes on working.
TEST_F(UserDefaultsTest, AWriteKeepsAnUnparseableFileBesideItBeforeReplacingIt)
{
    std::filesystem::create_directories(folder);
    writeBytes(file, unparseable);

    defaults.set("k", Value::integer(1));
    EXPECT_EQ(entries(folder), (Names{"domain.plist", "domain.plist.unreadable"}));
    EXPECT_EQ(readBytes(folder / "domain.plist.unreadable"), unparseable);
    // The new file holds the new value only: nothing of the unreadable file was guessed at.
    EXPECT_EQ(PropertyListXML::decode(readBytes(file)), Value::dictionary({{"k", Value::integer(1)}}));

    // Once the file parses again, writes make no further copies.
    defaults.set("k", Value::integer(2));
    EXPECT_EQ(entries(folder).size(), 2u);

    // A second unreadable file does not replace the first copy.
    writeBytes(file, "garbage two");
    defaults.set("k", Value::integer(3));
    EXPECT_EQ(entries(folder), (Names{"domain.plist", "domain.plist.unreadable", "domain.plist.unreadable-2"}));
    EXPECT_EQ(readBytes(folder / "domain.plist.unreadable"), unparseable);
    EXPECT_EQ(readBytes(folder / "domain.plist.unreadable-2"), "garbage two");
    EXPECT_EQ(defaults.integer("k"), 3);

    // Removing a key that an unreadable file may hold changes nothing at all.
    writeBytes(file, "garbage three");
    defaults.remove("k");
    EXPECT_EQ(readBytes(file), "garbage three");
    EXPECT_EQ(entries(folder).size(), 3u);
}

// A file that parses may still hold a value its owner cannot read (a text where data belongs). A change
// that replaces or removes such a value keeps the file beside the new one first, also when the change is
// written in the background.
TEST_F(UserDefaultsTest, AChangeOverAValueItsCheckRefusesKeepsTheFileBesideIt)
{
    const UserDefaults::ValueCheck isData = [](const Value& value) { return value.asData() != nullptr; };
    struct Case {
        const char* name;
        bool background;
        bool removal;
    };
    const Case cases[] = {
        {"set", false, false},
        {"remove", false, true},
        {"set in the background", true, false},
        {"remove in the background", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        ManualExecutor executor;
        const auto writer = std::make_shared<BackgroundWriter>(executor);
        const UserDefaults store = c.background ? defaults.writingInBackground(writer) : defaults;
        auto change = [&] {
            if (c.removal)
                store.remove("k", isData);
            else
                store.set("k", Value::data("new"), isData);
            writer->flush();
        };

        // A readable value is written over with no copy.
        defaults.set("k", Value::data("old"));
        defaults.set("other", Value::data("1"));
        change();
        EXPECT_EQ(entries(folder), Names{"domain.plist"});

        // The same change over a text: the whole file is kept first.
        defaults.set("k", Value::string("not data"));
        const std::string damaged = readBytes(file);
        change();
        EXPECT_EQ(entries(folder), (Names{"domain.plist", "domain.plist.unreadable"}));
        EXPECT_EQ(readBytes(folder / "domain.plist.unreadable"), damaged);
        EXPECT_EQ(store.data("other"), PropertyListData{'1'}) << "the rest of the file is carried over";
        EXPECT_EQ(store.data("k"), c.removal ? std::nullopt : std::optional(PropertyListData{'n', 'e', 'w'}));

        // A change without a check, or of another key, writes over it as before.
        defaults.set("k", Value::string("not data"));
        store.set("other", Value::data("2"), isData);
        store.set("k", Value::data("new"));
        writer->flush();
        EXPECT_EQ(entries(folder).size(), 2u);
    }
}

TEST_F(UserDefaultsTest, AnEmptyFileIsAnEmptyDomain)
{
    std::filesystem::create_directories(folder);
    writeBytes(file, "");
    EXPECT_EQ(defaults.value("k"), std::nullopt);
    defaults.set("k", Value::boolean(true));
    EXPECT_EQ(entries(folder), Names{"domain.plist"});
    EXPECT_EQ(defaults.boolean("k"), true);
}

// A file whose content cannot even be read may be perfectly valid: a write refuses rather than replace it.
TEST_F(UserDefaultsTest, AWriteIsRefusedWhenTheFileIsNotARegularFile)
{
    std::filesystem::create_directories(folder);
    // Something that is not a regular file: reading it would block or mean nothing.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(defaults.value("k"), std::nullopt);
    EXPECT_THROW(defaults.set("k", Value::integer(2)), StorageError);
    EXPECT_TRUE(std::filesystem::is_fifo(file));
    EXPECT_EQ(entries(folder), Names{"domain.plist"});
}

TEST_F(UserDefaultsTest, AWriteIsRefusedWhenTheExistingFileMayNotBeRead)
{
    std::filesystem::create_directories(folder);
    const std::string valid = PropertyListXML::encode(Value::dictionary({{"k", Value::integer(1)}}));
    writeBytes(file, valid);
    std::filesystem::permissions(file, std::filesystem::perms::none);
    // Permissions do not bind the superuser: there the reading and writing run as an ordinary user.
    const std::string outcome = storage_test::asOrdinaryUser(
        [&] {
            UserDefaults mine(file);
            std::string result = mine.value("k") ? "read" : "nothing read";
            try {
                mine.set("k", Value::integer(2));
                result += ", written";
            } catch (const StorageError&) {
                result += ", refused";
            }
            return result;
        },
        {temporary.path(), folder, file});
    EXPECT_EQ(outcome, "nothing read, refused");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(readBytes(file), valid);
    EXPECT_EQ(entries(folder), Names{"domain.plist"});
}

TEST_F(UserDefaultsTest, FailuresAreReportedAndLeaveTheFileAsItWas)
{
    defaults.set("k", Value::integer(1));
    const std::string before = readBytes(file);

    // A value the file cannot hold.
    EXPECT_THROW(defaults.set("k", Value::string("\xff")), PropertyListError);
    EXPECT_THROW(defaults.set("\xff", Value::integer(2)), PropertyListError);
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(entries(folder), Names{"domain.plist"});

    // A folder standing where the file should be.
    UserDefaults blocked(folder / "blocked.plist");
    std::filesystem::create_directories(folder / "blocked.plist");
    EXPECT_THROW(blocked.set("k", Value::integer(1)), StorageError);
    EXPECT_EQ(blocked.value("k"), std::nullopt);

    // A file standing where the folder should be.
    UserDefaults nowhere(file / "inner.plist");
    EXPECT_THROW(nowhere.set("k", Value::integer(1)), StorageError);
    EXPECT_EQ(readBytes(file), before);
}

// Writers take turns: two threads (or processes) changing different keys never undo each other.
TEST_F(UserDefaultsTest, ConcurrentWritersLoseNoChange)
{
    constexpr int writers = 4;
    constexpr int keysEach = 25;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([this, w] {
            UserDefaults own(file);
            for (int k = 0; k < keysEach; ++k)
                own.set("w" + std::to_string(w) + "k" + std::to_string(k), Value::integer(k));
        });
    for (auto& thread : threads)
        thread.join();
    const auto all = PropertyListXML::decode(readBytes(file));
    EXPECT_EQ(all.asDictionary()->size(), std::size_t(writers * keysEach));
    EXPECT_EQ(entries(folder), Names{"domain.plist"});
}

// A lookup tells "no file", "no such key" and "a file that cannot be read or parsed" apart, and says what
// is wrong with the last; the typed lookups see all three as nothing.
TEST_F(UserDefaultsTest, ALookupTellsAMissingFileAMissingKeyAndAnUnreadableFileApart)
{
    using Status = UserDefaults::LookupStatus;
    struct Case {
        const char* name;
        std::function<void()> prepare;
        Status status;
        std::string problem; // a part of the explanation
    };
    const std::string valid = PropertyListXML::encode(Value::dictionary({{"k", Value::integer(1)}}));
    std::vector<Case> cases = {
        {"no file", [] {}, Status::noFile, ""},
        {"no such key", [&] { writeBytes(file, PropertyListXML::encode(Value::dictionary({}))); }, Status::noSuchKey, ""},
        {"an empty file", [&] { writeBytes(file, ""); }, Status::noSuchKey, ""},
        {"found", [&] { writeBytes(file, valid); }, Status::found, ""},
        {"cut short", [&] { writeBytes(file, valid.substr(0, valid.size() / 2)); }, Status::unreadable, ""},
        {"not a dictionary",
         [&] { writeBytes(file, PropertyListXML::encode(Value::array({}))); },
         Status::unreadable,
         "does not hold a dictionary"},
        {"a folder", [&] { std::filesystem::create_directory(file); }, Status::unreadable, "Is a directory"},
        {"a pipe", [&] { ::mkfifo(file.c_str(), 0600); }, Status::unreadable, "not a regular file"},
        {"too large",
         [&] {
             writeBytes(file, valid); // sparse: no disk is spent on it
             std::filesystem::resize_file(file, UserDefaults::maximumFileSize + 1);
         },
         Status::unreadable,
         "larger than 64 MiB"},
    };
    if (::geteuid() != 0)
        cases.push_back({"no permission to read",
                         [&] {
                             writeBytes(file, valid);
                             std::filesystem::permissions(file, std::filesystem::perms::none);
                         },
                         Status::unreadable,
                         "Permission denied"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        c.prepare();
        const auto lookup = defaults.lookup("k");
        EXPECT_EQ(lookup.status, c.status);
        EXPECT_EQ(lookup.value.has_value(), c.status == Status::found);
        EXPECT_EQ(defaults.value("k").has_value(), c.status == Status::found);
        if (c.status == Status::unreadable) {
            EXPECT_TRUE(lookup.problem.starts_with("Could not read " + file.string() + ": ")) << lookup.problem;
            EXPECT_NE(lookup.problem.find(c.problem), std::string::npos) << lookup.problem;
        } else {
            EXPECT_EQ(lookup.problem, "");
        }
    }
}

// A settings file that is a link into a dotfiles repository stays a link: writes replace the file at the
// end of the links, a copy of an unparseable one is kept beside it, and a killed write's temporary file
// there is cleared like one beside the link.
TEST_F(UserDefaultsTest, AStoreFileThatIsALinkStaysALink)
{
    const auto dotfiles = temporary.path() / "dotfiles";
    std::filesystem::create_directories(dotfiles);
    std::filesystem::create_directories(folder);
    const auto target = dotfiles / "orvessa.plist";
    struct Case {
        const char* name;
        std::filesystem::path link; // what `file` links to
    };
    const std::vector<Case> cases = {
        {"a relative link", "../dotfiles/orvessa.plist"},
        {"an absolute link", target},
        {"a link to a link", folder / "middle.plist"},
    };
    std::filesystem::create_symlink("../dotfiles/orvessa.plist", folder / "middle.plist");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        std::filesystem::create_symlink(c.link, file);
        writeBytes(target, PropertyListXML::encode(Value::dictionary({{"other", Value::integer(7)}})));

        defaults.set("k", Value::integer(1));
        EXPECT_TRUE(std::filesystem::is_symlink(file));
        EXPECT_EQ(std::filesystem::read_symlink(file), c.link);
        EXPECT_EQ(PropertyListXML::decode(readBytes(target)),
                  Value::dictionary({{"other", Value::integer(7)}, {"k", Value::integer(1)}}));
        EXPECT_EQ(entries(dotfiles), Names{"orvessa.plist"});
        EXPECT_EQ(entries(folder), (Names{"domain.plist", "middle.plist"}));
        struct stat status {};
        ASSERT_EQ(::stat(target.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);

        writeBytes(dotfiles / ".orvessa.plist.tmp-Ab3dEf", "<plist><dict><key>k</key><inte");
        writeBytes(target, unparseable);
        defaults.set("k", Value::integer(2));
        EXPECT_TRUE(std::filesystem::is_symlink(file));
        EXPECT_EQ(readBytes(dotfiles / "orvessa.plist.unreadable"), unparseable);
        EXPECT_EQ(defaults.integer("k"), 2);
        EXPECT_EQ(entries(dotfiles), (Names{"orvessa.plist", "orvessa.plist.unreadable"}));
        std::filesystem::remove(dotfiles / "orvessa.plist.unreadable");
    }

    // A link to a file that is not there yet: the first write creates it.
    std::filesystem::remove(target);
    defaults.set("k", Value::integer(3));
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(UserDefaults(target).integer("k"), 3);
}

// Whoever opens the domain to hear of kept copies hears of each by its path, on its own side: at once from a
// change written in place, through the executor from one written in the background, beside the link's
// target for a file that is a link. What cannot be read at all is never copied: the change is refused, and
// the lookup carries the error it was refused with.
TEST_F(UserDefaultsTest, EveryKeptCopyIsToldOnTheCallersSide)
{
    using Paths = std::vector<std::filesystem::path>;
    ManualExecutor executor;
    auto writer = std::make_shared<BackgroundWriter>(executor);
    Paths told;
    const auto listening = [&told](const UserDefaults& domain) {
        return domain.tellingKeptCopies([&told](const std::filesystem::path& copy) { told.push_back(copy); });
    };
    std::filesystem::create_directories(folder);

    writeBytes(file, unparseable);
    EXPECT_FALSE(defaults.lookup("k").readFailure) << "its bytes were read: a change copies them";
    listening(defaults).set("k", Value::integer(1));
    EXPECT_EQ(told, Paths {folder / "domain.plist.unreadable"});

    told.clear();
    writeBytes(file, "garbage two");
    listening(defaults.writingInBackground(writer)).set("k", Value::integer(2));
    writer->flush();
    EXPECT_TRUE(told.empty()) << "not on the writer's thread";
    executor.runAll();
    EXPECT_EQ(told, Paths {folder / "domain.plist.unreadable-2"});

    told.clear();
    const auto dotfiles = temporary.path() / "dotfiles";
    std::filesystem::create_directories(dotfiles);
    writeBytes(dotfiles / "orvessa.plist", unparseable);
    std::filesystem::remove(file);
    std::filesystem::create_symlink(dotfiles / "orvessa.plist", file);
    listening(defaults).set("k", Value::integer(3));
    EXPECT_EQ(told, Paths {dotfiles / "orvessa.plist.unreadable"});

    told.clear();
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_THROW(listening(defaults).set("k", Value::integer(4)), StorageError);
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(std::filesystem::is_directory(file));
    const auto lookup = defaults.lookup("k");
    ASSERT_TRUE(lookup.readFailure);
    EXPECT_EQ(lookup.readFailure->systemError(), EISDIR);
    EXPECT_EQ(lookup.readFailure->path(), file);
}
