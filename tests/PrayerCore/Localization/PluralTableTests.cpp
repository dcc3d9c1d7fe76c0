/*
 * Tests that plural tables read from property-list XML accept only entries of one fixed shape and
 * format a count by plural category. The helpers build documents as text: `plist` wraps raw
 * key/value XML in a top-level dictionary, `entry` writes one entry whose defaults give the
 * accepted shape, and `entryOf` picks an entry from a parsed table. Each case is parsed with
 * `parsePluralTable` and then judged by `isValidPluralEntry` or formatted by `formatPluralEntry`.
 * The file-level checks show which faults refuse a whole document rather than one entry.
 */
#include "PrayerCore/Localization/PluralTable.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace PrayerCore;

namespace {

// The body is pasted in unescaped between the dictionary tags, so an empty body gives a table with
// no entries.
std::string plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>"
        + body + "</dict></plist>";
}

// One entry with the given forms; `extra` goes into the "count" dictionary as raw XML.
std::string entry(const std::string& key, const std::map<std::string, std::string>& forms,
                  const std::string& extra = "", const std::string& format = "%#@count@",
                  const std::string& spec = "NSStringPluralRuleType", const std::string& valueType = "ld")
{
    // The format key, rule type and value type default to the only values the checks accept, so a
    // case can break exactly one of them by passing its own.
    std::string xml = "<key>" + key + "</key><dict><key>NSStringLocalizedFormatKey</key><string>" + format
        + "</string><key>count</key><dict><key>NSStringFormatSpecTypeKey</key><string>" + spec
        + "</string><key>NSStringFormatValueTypeKey</key><string>" + valueType + "</string>";
    // Forms come out in the map's key order, not the order they were written, e.g. "one" before
    // "other"; the checks must not depend on that order.
    for (const auto& [form, text] : forms) {
        xml += "<key>" + form + "</key><string>" + text + "</string>";
    }
    return xml + extra + "</dict></dict>";
}

// Expects the table to be a dictionary holding `key`; the tests call it only after the parse
// succeeded.
const platform::PropertyListValue& entryOf(const platform::PropertyListValue& table, const std::string& key)
{
    return table.asDictionary()->at(key);
}

} // namespace

TEST(PluralTable, ValidEntriesFormatByCategory)
{
    const auto table = parsePluralTable(plist(entry("duration.hours", { { "one", "%ld hour" }, { "other", "%ld hours" } })
                                              + entry("percent", { { "other", "%ld %% done, 100%%" } })));
    ASSERT_TRUE(table);
    const auto& hours = entryOf(*table, "duration.hours");
    ASSERT_TRUE(isValidPluralEntry(hours));
    EXPECT_EQ(formatPluralEntry(hours, "one", 1), "1 hour");
    EXPECT_EQ(formatPluralEntry(hours, "other", 3), "3 hours");
    EXPECT_EQ(formatPluralEntry(hours, "few", -4), "-4 hours");  // a category without a form takes "other"
    const auto& percent = entryOf(*table, "percent");
    ASSERT_TRUE(isValidPluralEntry(percent));
    // Each "%%" prints as one percent sign while "%ld" takes the count, so 50 gives "50 % done,
    // 100%".
    EXPECT_EQ(formatPluralEntry(percent, "other", 50), "50 % done, 100%");
}

TEST(PluralTable, EntryChecks)
{
    struct Case {
        const char* what;
        std::string xml;
        bool valid;
    };
    const std::map<std::string, std::string> good { { "one", "%ld day" }, { "other", "%ld days" } };
    // Every invalid case differs from `good` or the default shape in one point only, so the
    // outcome can be tied to that point.
    const std::vector<Case> cases {
        { "good", entry("k", good), true },
        { "every allowed form",
          entry("k", { { "zero", "none" }, { "one", "%ld" }, { "two", "%ld" }, { "few", "%ld" }, { "many", "%ld" },
                       { "other", "%ld" } }),
          true },
        { "form without a count", entry("k", { { "other", "several days" } }), true },
        { "escaped percent and one count", entry("k", { { "other", "%ld%% of %%ld" } }), true },
        { "no other form", entry("k", { { "one", "%ld day" } }), false },
        { "unknown form", entry("k", { { "other", "%ld" }, { "several", "%ld" } }), false },
        { "form in capitals", entry("k", { { "other", "%ld" }, { "One", "%ld" } }), false },
        { "two counts", entry("k", { { "other", "%ld of %ld" } }), false },
        { "decimal directive", entry("k", { { "other", "%d days" } }), false },
        { "object directive", entry("k", { { "other", "%@ days" } }), false },
        { "float directive", entry("k", { { "other", "%.1f days" } }), false },
        { "lone percent", entry("k", { { "other", "%ld days 50%" } }), false },
        { "wrong format key", entry("k", good, "", "%#@days@"), false },
        { "format key with text around", entry("k", good, "", "in %#@count@"), false },
        { "wrong rule type", entry("k", good, "", "%#@count@", "NSStringOtherRuleType"), false },
        { "wrong value type", entry("k", good, "", "%#@count@", "NSStringPluralRuleType", "d"), false },
        { "form that is not a text", entry("k", good, "<key>few</key><integer>3</integer>"), false },
        { "extra key that is not a text", entry("k", good, "<key>comment</key><dict/>"), false },
        { "format key missing",
          "<key>k</key><dict><key>count</key><dict><key>NSStringFormatSpecTypeKey</key><string>"
          "NSStringPluralRuleType</string><key>NSStringFormatValueTypeKey</key><string>ld</string>"
          "<key>other</key><string>%ld</string></dict></dict>",
          false },
        { "count missing",
          "<key>k</key><dict><key>NSStringLocalizedFormatKey</key><string>%#@count@</string></dict>", false },
        { "count not a dictionary",
          "<key>k</key><dict><key>NSStringLocalizedFormatKey</key><string>%#@count@</string>"
          "<key>count</key><string>%ld</string></dict>",
          false },
        { "format key not a text",
          "<key>k</key><dict><key>NSStringLocalizedFormatKey</key><array/>"
          "<key>count</key><dict/></dict>",
          false },
    };
    // A bad entry does not stop the file from parsing; validity is judged per entry, which is why
    // the parse is asserted before each check.
    for (const Case& c : cases) {
        const auto table = parsePluralTable(plist(c.xml));
        ASSERT_TRUE(table) << c.what;
        EXPECT_EQ(isValidPluralEntry(entryOf(*table, "k")), c.valid) << c.what;
    }
}

TEST(PluralTable, FileLevelChecks)
{
    // One top-level value that is not a dictionary refuses the whole file, good entries included.
    EXPECT_FALSE(parsePluralTable(plist(entry("good", { { "other", "%ld" } }) + "<key>bad</key><string>x</string>")));
    // The top level is an array, not a dictionary.
    EXPECT_FALSE(parsePluralTable("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"));
    // A key with no value after it.
    EXPECT_FALSE(parsePluralTable("<plist version=\"1.0\"><dict><key>k</key></dict></plist>"));
    EXPECT_FALSE(parsePluralTable("not a property list"));
    EXPECT_FALSE(parsePluralTable(""));
    // The document cut off partway, so its tags never close.
    EXPECT_FALSE(parsePluralTable(plist(entry("k", { { "other", "%ld" } })).substr(0, 120)));
    // A table with no entries is still a table.
    EXPECT_TRUE(parsePluralTable(plist("")));
    // A file that cannot be read gives an empty result rather than an exception, which would fail
    // the test.
    EXPECT_FALSE(readPluralTableFile("/nonexistent/Localizable.stringsdict"));
}
