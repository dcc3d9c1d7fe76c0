/*
 * Tests the pending-notification file in two layers: the pure `encode`/`decode` pair, and
 * `save`/`load` against a real folder. The round-trip test checks that every field, including
 * escapes, empty texts, fractional and negative dates and a partly filled calendar trigger, comes
 * back equal. The rejection test starts from one decodable request and changes one thing per case.
 * The disk tests check what `save` leaves at `path()`: the file is unchanged after a refused
 * entry, a damaged file is kept beside the new one as `.unreadable`, and a pipe or unreadable file
 * stays as it was.
 */
#include "services/desktop/NotificationPendingFile.hpp"

#include "platform/storage/StorageError.hpp"
#include "tests/platform/storage/OrdinaryUser.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using platform::NotificationPendingFile;
using PrayerCore::CalendarNotificationTrigger;
using PrayerCore::NotificationRequest;
using PrayerCore::TimeIntervalNotificationTrigger;

// One reminder in three seconds: enough to put a file on the disk.
NotificationPendingFile::Entry simpleEntry()
{
    // Fields in order: identifier, content of title, body and sound flag, then a three-second
    // trigger that does not repeat. The date is default-constructed.
    return {NotificationRequest{"a", {"t", "b", true}, TimeIntervalNotificationTrigger{3.0, false}}, Heliq::Date()};
}

TEST(NotificationPendingFileTest, WhatIsSavedIsReadBackExactly)
{
    // A calendar trigger with only month and hour set, so the round trip must keep absent date
    // components absent rather than filling them in.
    CalendarNotificationTrigger partial;
    partial.calendar = platform::Calendar(platform::CalendarKind::islamicUmmAlQura,
                                          *platform::TimeZone::named("Asia/Riyadh"));
    partial.dateComponents.month = 9;
    partial.dateComponents.hour = -3;  // kept as given: the calendar carries it leniently
    // The three entries cover a default calendar trigger with a quote and a newline in the body,
    // empty texts with sound off and a negative fire date, and a time-interval trigger with a
    // fractional-free date.
    const std::vector<NotificationPendingFile::Entry> entries = {
        {NotificationRequest{"orvessa.a", {"Fajr", "\"quoted\"\nnew line", true}, CalendarNotificationTrigger{}},
         Heliq::Date::sinceReferenceDate(773000000.25)},
        {NotificationRequest{"orvessa.b", {"", "", false}, partial}, Heliq::Date::sinceReferenceDate(-1.5)},
        {NotificationRequest{"test", {"Orvessa", "ready", true}, TimeIntervalNotificationTrigger{3.0, false}},
         Heliq::Date::sinceReferenceDate(773000003.0)},
    };
    // Equality after `decode(encode(x))` covers field order and precision. The second check shows
    // an empty list is also a well-formed file, not an unreadable one.
    EXPECT_EQ(NotificationPendingFile::decode(NotificationPendingFile::encode(entries)), entries);
    EXPECT_EQ(NotificationPendingFile::decode(NotificationPendingFile::encode({})),
              std::vector<NotificationPendingFile::Entry>{});
}

TEST(NotificationPendingFileTest, AnythingButAWellFormedFileIsUnreadable)
{
    // One complete request that decodes; each failing case below varies a single part of it or of
    // its envelope.
    const std::string good =
        R"({"identifier": "orvessa.a", "title": "t", "body": "b", "sound": true, "fireDate": 5.0,)"
        R"( "trigger": {"timeInterval": 3, "repeats": false}})";
    // The version is spliced in as raw JSON, so passing "\"1\"" yields a string version while the
    // default yields the number 1.
    const auto file = [](const std::string& requests, const std::string& version = "1") {
        return R"({"version": )" + version + R"(, "requests": [)" + requests + "]}";
    };
    // ASSERT rather than EXPECT: if the baseline itself failed, every case below would pass for
    // the wrong reason.
    ASSERT_TRUE(NotificationPendingFile::decode(file(good)));

    // Each case is named so a failure reports which input was wrongly accepted. "cut short" keeps
    // only the first 40 bytes of the good file.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not JSON", "pending"},
        {"cut short", file(good).substr(0, 40)},
        {"an array", "[]"},
        {"another version", file(good, "2")},
        {"version as text", file(good, "\"1\"")},
        {"no requests", R"({"version": 1})"},
        {"a request that is not an object", file("1")},
        {"identifier not a text", file(R"({"identifier": 7, "title": "t", "body": "b", "sound": true, "fireDate": 5,)"
                                       R"( "trigger": {"timeInterval": 3, "repeats": false}})")},
        {"no fire date", file(R"({"identifier": "a", "title": "t", "body": "b", "sound": true,)"
                              R"( "trigger": {"timeInterval": 3, "repeats": false}})")},
        {"sound as a number", file(R"({"identifier": "a", "title": "t", "body": "b", "sound": 1, "fireDate": 5,)"
                                   R"( "trigger": {"timeInterval": 3, "repeats": false}})")},
        {"both triggers", file(R"({"identifier": "a", "title": "t", "body": "b", "sound": true, "fireDate": 5,)"
                               R"( "trigger": {"timeInterval": 3, "calendar": {}, "repeats": false}})")},
        {"a fractional hour", file(R"({"identifier": "a", "title": "t", "body": "b", "sound": true, "fireDate": 5,)"
                                   R"( "trigger": {"calendar": {"kind": "gregorian", "timeZone": "GMT", "hour": 5.5},)"
                                   R"( "repeats": false}})")},
        {"an unknown calendar", file(R"({"identifier": "a", "title": "t", "body": "b", "sound": true, "fireDate": 5,)"
                                     R"( "trigger": {"calendar": {"kind": "julian", "timeZone": "GMT"},)"
                                     R"( "repeats": false}})")},
        {"a year beyond 64 bits", file(R"({"identifier": "a", "title": "t", "body": "b", "sound": true, "fireDate": 5,)"
                                       R"( "trigger": {"calendar": {"kind": "gregorian", "timeZone": "GMT",)"
                                       R"( "year": 18446744073709551615}, "repeats": false}})")},
        {"the same identifier twice", file(good + "," + good)},
        {"text that is not UTF-8", file(R"({"identifier": "a", "title": "\xff", "body": "b", "sound": true,)"
                                        R"( "fireDate": 5, "trigger": {"timeInterval": 3, "repeats": false}})")},
    };
    // `decode` is tested as a boolean, so any empty result counts as a refusal.
    for (const auto& [name, bytes] : cases)
        EXPECT_FALSE(NotificationPendingFile::decode(bytes)) << name;
}

// Checks that the text is validated before any write: the refused save must leave the bytes of the
// earlier good save in place.
TEST(NotificationPendingFileTest, ATextThatIsNotUTF8IsRefusedBeforeTheFileIsTouched)
{
    storage_test::TemporaryFolder folder;
    NotificationPendingFile file(folder.path());
    const NotificationPendingFile::Entry good = simpleEntry();
    // A first save is needed so there is existing content whose survival can be checked.
    file.save({good});
    const std::string before = storage_test::readBytes(file.path());

    auto bad = good;
    bad.request.content.title = "\xff";
    // `StorageError` is the only accepted exception type here; any other type fails the test.
    EXPECT_THROW(file.save({bad}), platform::StorageError);
    EXPECT_EQ(storage_test::readBytes(file.path()), before);
}

// Whatever damaged the file after it was loaded, the next save keeps it beside the new one.
TEST(NotificationPendingFileTest, AFileDamagedAfterLoadingIsKeptAsideByTheNextSave)
{
    storage_test::TemporaryFolder folder;
    NotificationPendingFile file(folder.path());
    const NotificationPendingFile::Entry entry = simpleEntry();
    file.save({entry});
    EXPECT_EQ(file.load().size(), 1u);
    // Truncating to 30 bytes makes the file undecodable after `load()` has already succeeded once.
    const std::string cut = storage_test::readBytes(file.path()).substr(0, 30);
    storage_test::writeBytes(file.path(), cut);

    auto second = entry;
    second.request.identifier = "b";
    // Saving two entries with different identifiers, since duplicate identifiers would make the
    // new file undecodable.
    file.save({entry, second});
    // The damaged bytes move to the path with ".unreadable" appended, byte for byte.
    EXPECT_EQ(storage_test::readBytes(file.path().string() + ".unreadable"), cut);
    // The fresh file at the original path holds exactly the two saved entries, in order.
    EXPECT_EQ(file.load(), (std::vector{entry, second}));
}

// Something at the path that cannot be read (a pipe, a file we may not read) is neither copied nor
// turned into an ordinary file: the save fails with the reason and leaves it as it is.
TEST(NotificationPendingFileTest, APipeOrAFileThatMayNotBeReadIsRefusedAndLeftAsItIs)
{
    const NotificationPendingFile::Entry entry = simpleEntry();
    // Returns "saved" so `asOrdinaryUser` can compare one string whether the save returns or
    // throws.
    const auto save = [&entry](NotificationPendingFile& file) -> std::string {
        file.save({entry});
        return "saved";
    };

    storage_test::TemporaryFolder pipeFolder;
    NotificationPendingFile pipe(pipeFolder.path());
    // A FIFO at the file's path: opening it for reading could block, so load must not treat it as
    // a file with content.
    ASSERT_EQ(::mkfifo(pipe.path().c_str(), 0600), 0);
    // Loading yields no entries, yet the object remembers that something unreadable sits at the
    // path.
    EXPECT_TRUE(pipe.load().empty());
    EXPECT_TRUE(pipe.holdsUnreadableFile());
    EXPECT_THROW(save(pipe), platform::StorageError);
    struct stat status {};
    // `lstat` rather than `stat`, so the check sees the node itself is still a FIFO.
    ASSERT_EQ(::lstat(pipe.path().c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    // The folder holds only the original name: no `.unreadable` copy and no replacement file was
    // made.
    EXPECT_EQ(storage_test::entries(pipeFolder.path()), std::set<std::string>{std::string(NotificationPendingFile::fileName)});

    // Mode 000 binds only an ordinary user, so that part runs as one.
    storage_test::TemporaryFolder lockedFolder;
    NotificationPendingFile locked(lockedFolder.path());
    // These bytes are only compared raw after restoring permissions; they are never decoded.
    const std::string bytes = NotificationPendingFile::encode({entry, entry});
    storage_test::writeBytes(locked.path(), bytes);
    ASSERT_EQ(::chmod(locked.path().c_str(), 0), 0);
    // The expected string is the full error text with the path and the OS reason, prefixed "threw:
    // ", as the helper reports a thrown error.
    EXPECT_EQ(storage_test::asOrdinaryUser([&] { return save(locked); }, {lockedFolder.path(), locked.path()}),
              "threw: Could not read " + locked.path().string() +
                  " before replacing it: Permission denied. It was left as it is.");
    ASSERT_EQ(::lstat(locked.path().c_str(), &status), 0);
    // Mode bits still all zero: the failed save did not change the permissions.
    EXPECT_EQ(status.st_mode & 07777, 0u);
    ASSERT_EQ(::chmod(locked.path().c_str(), 0600), 0);
    // Restoring read permission shows the content was not rewritten.
    EXPECT_EQ(storage_test::readBytes(locked.path()), bytes);
    EXPECT_EQ(storage_test::entries(lockedFolder.path()),
              std::set<std::string>{std::string(NotificationPendingFile::fileName)});
}

} // namespace
