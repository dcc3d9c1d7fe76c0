// The shipped translation tables against the code: every key the program looks up must be in both the
// English and the Indonesian table, and the two tables must hold the same keys.

#include "PrayerCore/Flight/FlightClock.hpp"
#include "PrayerCore/Flight/FlightError.hpp"
#include "PrayerCore/Localization/AppLanguage.hpp"
#include "PrayerCore/Localization/PluralTable.hpp"
#include "PrayerCore/Localization/StringsTable.hpp"
#include "PrayerCore/Localization/Translations.hpp"
#include "PrayerCore/Records/PrayerError.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace PrayerCore;
namespace fs = std::filesystem;

namespace {

// The tables are read from the source tree named by the source directory macro, not from a built
// bundle, so the tests check the files as they stand in the sources.
const fs::path translationsFolder = fs::path(ORVESSA_SOURCE_DIR) / "PrayerCore/resources/Translations";

// A missing or malformed file is reported as a test failure but still yields an empty table. This
// lets the calling test go on and report every key it lacks.
StringsTable shippedTable(const std::string& code)
{
    const auto table = readStringsTableFile(translationsFolder / (code + ".lproj") / "Localizable.strings");
    EXPECT_TRUE(table) << code << ".lproj/Localizable.strings is missing or malformed";
    return table.value_or(StringsTable {});
}

// Writes one code point as UTF-8: one byte below 0x80, two below 0x800, three below 0x10000,
// otherwise four. For example, 0xB7 is below 0x800, so it becomes 0xC0|(0xB7>>6) = 0xC2 and then
// 0x80|(0xB7&0x3F) = 0xB7, giving the bytes C2 B7.
void appendUTF8(std::string& out, unsigned long codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The text of a C++ string literal's body.
std::string unescape(const std::string& literal)
{
    std::string out;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        // A backslash that is the last character is copied as it is, so the loop never reads past
        // the end.
        if (literal[i] != '\\' || i + 1 == literal.size()) {
            out += literal[i];
            continue;
        }
        const char c = literal[++i];
        if (c == 'u' || c == 'U') {
            const std::size_t digits = c == 'u' ? 4 : 8;
            appendUTF8(out, std::stoul(literal.substr(i + 1, digits), nullptr, 16));
            i += digits;
        } else if (c == 'n') {
            out += '\n';
        } else if (c == 't') {
            out += '\t';
        } else {
            out += c;
        }
    }
    return out;
}

// One literal key found in a source file. where holds the file's path relative to the source root,
// for failure messages. plural decides whether the key is checked against the plural entries or
// against the strings tables.
struct KeyUse {
    std::string key;
    std::string where;
    bool plural;
};

// Literal keys handed to text(), localizedText(), plural() and localizedPlural() anywhere in the program's
// sources. A literal followed by "+" is the prefix of a computed key and is checked on its own.
std::vector<KeyUse> keysInSources()
{
    // Group 1 is the function name, group 2 the literal's body (escaped quotes allowed) and group
    // 3 the character after the literal. A comma or closing parenthesis ends a whole key, while +
    // marks a prefix. The \b stops a name such as mytext( from matching, while member calls such
    // as language.text( still match.
    static const std::regex call(R"re(\b(text|localizedText|plural|localizedPlural)\(\s*"((?:[^"\\]|\\.)*)"\s*([,)+]))re");
    std::vector<KeyUse> uses;
    // Folders that do not exist are skipped, so the scan runs on a tree that lacks some of them.
    for (const char* folder : { "PrayerCore", "app", "widgets", "platform" }) {
        const fs::path root = fs::path(ORVESSA_SOURCE_DIR) / folder;
        if (!fs::exists(root)) {
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string extension = entry.path().extension().string();
            // Only .cpp and .hpp files are read, so lookups written in files of other types are
            // not seen.
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".hpp")) {
                continue;
            }
            std::ifstream in(entry.path());
            const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::sregex_iterator match(source.begin(), source.end(), call), end; match != end; ++match) {
                // A literal followed by + is only the start of a key built at run time, so it
                // cannot be looked up as written. Such keys are listed by hand in the computed
                // list of the coverage test.
                if ((*match)[3] == "+") {
                    continue;
                }
                const std::string function = (*match)[1];
                uses.push_back({ unescape((*match)[2]), fs::relative(entry.path(), ORVESSA_SOURCE_DIR).string(),
                                 function == "plural" || function == "localizedPlural" });
            }
        }
    }
    return uses;
}

// Nothing in the source scan feeds this list. A new plural key is only checked for validity and
// placeholders once it is added here.
std::vector<std::string> pluralKeys()
{
    return { "duration.hours", "duration.minutes", "duration.days", "airports.found", "places.found", "advance.reminder", "queued.reminders" };
}

} // namespace

TEST(TranslationCoverage, BothTablesHoldTheSameKeys)
{
    const StringsTable english = shippedTable("en");
    const StringsTable indonesian = shippedTable("id");
    // A lower bound on the entry count catches a table that parsed but lost most of its entries.
    // The two-way key comparison alone would pass if both tables were equally short.
    EXPECT_GT(english.size(), 200u);
    // The check runs in both directions, so a key found on only one side is reported with the
    // language it lacks.
    for (const auto& [key, text] : english) {
        EXPECT_TRUE(indonesian.count(key)) << "no Indonesian text for: " << key;
        EXPECT_FALSE(text.empty()) << key;
    }
    for (const auto& [key, text] : indonesian) {
        EXPECT_TRUE(english.count(key)) << "no English text for: " << key;
        EXPECT_FALSE(text.empty()) << key;
    }
}

TEST(TranslationCoverage, EveryKeyTheCodeLooksUpIsInBothTables)
{
    const StringsTable english = shippedTable("en");
    const StringsTable indonesian = shippedTable("id");
    // Plural keys are checked through the loaded translation table rather than the files, so an
    // entry that hasPluralEntry refuses counts as missing.
    const TranslationTable& shared = sharedTranslations();
    const std::vector<KeyUse> uses = keysInSources();

    std::set<std::string> seen;
    for (const KeyUse& use : uses) {
        seen.insert(use.key);
        if (use.plural) {
            EXPECT_TRUE(hasPluralEntry(use.key, "en", shared)) << use.key << " (" << use.where << ")";
            EXPECT_TRUE(hasPluralEntry(use.key, "id", shared)) << use.key << " (" << use.where << ")";
        } else {
            EXPECT_TRUE(english.count(use.key)) << "missing in English: " << use.key << " (" << use.where << ")";
            EXPECT_TRUE(indonesian.count(use.key)) << "missing in Indonesian: " << use.key << " (" << use.where << ")";
        }
    }
    // The scan has to see the lookups this library is known to make.
    EXPECT_TRUE(seen.count("Fajr"));
    EXPECT_TRUE(seen.count("Indonesia \u00B7 Kemenag (calculated)"));
    EXPECT_TRUE(seen.count("language.name"));

    // Keys that reach the lookup as values rather than literals.
    std::vector<std::string> computed { "language.locale", "date.full" };
    // Hijri month keys are built from the month number, so all twelve, hijri.month.1 through
    // hijri.month.12, are listed here.
    for (int month = 1; month <= 12; ++month) {
        computed.push_back("hijri.month." + std::to_string(month));
    }
    // Each listed error case's description text must itself be a key of both tables.
    for (PrayerError::Case value : { PrayerError::invalidInput, PrayerError::unavailable, PrayerError::invalidSchedule,
                                     PrayerError::notificationCapacity }) {
        computed.push_back(PrayerError(value).errorDescription());
    }
    for (FlightError::Case value : { FlightError::invalidPlan, FlightError::ambiguousRoute,
                                     FlightError::invalidLocalTime }) {
        computed.push_back(FlightError(value).errorDescription());
    }
    // Every case that allCases yields adds its raw value, so the list follows the FlightClock
    // cases without edits here.
    for (FlightClock clock : allCases<FlightClock>()) {
        computed.emplace_back(rawValue(clock));
    }
    for (const std::string& key : computed) {
        EXPECT_TRUE(english.count(key)) << "missing in English: " << key;
        EXPECT_TRUE(indonesian.count(key)) << "missing in Indonesian: " << key;
    }
}

TEST(TranslationCoverage, PluralEntriesAreValidInBothLanguages)
{
    // Each plural key must exist and pass isValidPluralEntry in both languages. A missing key
    // stops that language with ASSERT, because entries.at would otherwise throw.
    for (const char* code : { "en", "id" }) {
        const auto table = readPluralTableFile(translationsFolder / (std::string(code) + ".lproj")
                                               / "Localizable.stringsdict");
        ASSERT_TRUE(table) << code;
        for (const std::string& key : pluralKeys()) {
            const auto& entries = *table->asDictionary();
            ASSERT_TRUE(entries.count(key)) << code << " " << key;
            EXPECT_TRUE(isValidPluralEntry(entries.at(key))) << code << " " << key;
        }
    }
}

namespace {

// The placeholder names of a text, in order, as the lookup fills them.
std::multiset<std::string> placeholdersOf(const std::string& text)
{
    // A name must start with a letter and go on with letters, digits or underscores, as
    // fillPlaceholders requires. So {2}, {_a} and {a-b} are not placeholders.
    static const std::regex placeholder(R"(\{([A-Za-z][A-Za-z0-9_]*)\})");
    // A multiset counts repeats, so a name used twice in the key must appear twice in the text.
    // Position is ignored, because the names come out sorted.
    std::multiset<std::string> names;
    for (std::sregex_iterator match(text.begin(), text.end(), placeholder), end; match != end; ++match) {
        names.insert((*match)[1]);
    }
    return names;
}

// Builds a string such as {place}{prayer} from the sorted names, so EXPECT_EQ compares two name
// sets and prints them readably on failure.
std::string joined(const std::multiset<std::string>& names)
{
    std::string result;
    for (const std::string& name : names) {
        result += "{" + name + "}";
    }
    return result;
}

} // namespace

// A translation that drops, renames or adds a placeholder shows a raw "{name}" or loses the argument, so
// every text keeps exactly the placeholders of its key; plural forms keep those of the English forms.
TEST(TranslationCoverage, TranslatedTextsKeepEveryPlaceholder)
{
    for (const char* code : { "en", "id" }) {
        for (const auto& [key, text] : shippedTable(code)) {
            // For plain entries the key is the English source text, so its placeholders are
            // exactly the ones callers supply. A key such as hijri.month.9 has none, so its texts
            // must have none.
            EXPECT_EQ(joined(placeholdersOf(text)), joined(placeholdersOf(key))) << code << ": " << key;
        }
    }

    const auto englishPlurals = readPluralTableFile(translationsFolder / "en.lproj" / "Localizable.stringsdict");
    ASSERT_TRUE(englishPlurals);
    // Returns the text of each plural form of the count variable, skipping the two format
    // description keys. It reads the entry's shape without checks, relying on the validity test
    // above to have passed.
    const auto formsOf = [](const platform::PropertyListValue& table, const std::string& key) {
        std::vector<std::string> texts;
        const auto& forms = *table.asDictionary()->at(key).asDictionary()->at("count").asDictionary();
        for (const auto& [form, value] : forms) {
            if (form != "NSStringFormatSpecTypeKey" && form != "NSStringFormatValueTypeKey") {
                texts.push_back(*value.asString());
            }
        }
        return texts;
    };
    for (const char* code : { "en", "id" }) {
        const auto plurals = readPluralTableFile(translationsFolder / (std::string(code) + ".lproj")
                                                 / "Localizable.stringsdict");
        ASSERT_TRUE(plurals) << code;
        for (const std::string& key : pluralKeys()) {
            // The last English form, in the dictionary's own order, is the reference. Every form
            // in both languages, English included, must carry exactly its placeholder names.
            const std::string expected = joined(placeholdersOf(formsOf(*englishPlurals, key).back()));
            for (const std::string& text : formsOf(*plurals, key)) {
                EXPECT_EQ(joined(placeholdersOf(text)), expected) << code << ": " << key << " form " << text;
            }
        }
    }
    // The advance reminder names its prayer in every language.
    EXPECT_EQ(joined(placeholdersOf(formsOf(*englishPlurals, "advance.reminder").back())), "{prayer}");
}

// Each table's locale belongs to its own language, so plural rules and digits follow that language.
TEST(TranslationCoverage, EachTableNamesALocaleOfItsOwnLanguage)
{
    // The locale must equal the folder's code or start with the code and an underscore. So en_US
    // passes for en, while id_ID filed under en would fail.
    for (const std::string code : { "en", "id" }) {
        const StringsTable table = shippedTable(code);
        ASSERT_TRUE(table.count("language.locale")) << code;
        const std::string& locale = table.at("language.locale");
        EXPECT_TRUE(locale == code || locale.rfind(code + "_", 0) == 0) << code << ": " << locale;
        EXPECT_TRUE(table.count("language.name")) << code;
        EXPECT_TRUE(table.count("date.full")) << code;
    }
}

TEST(TranslationCoverage, ShippedTextsThroughTheLookup)
{
    // These calls pass no table, so they go through the default table rather than one built by a
    // test.
    const AppLanguage english = AppLanguage::english();
    const AppLanguage indonesian = AppLanguage::indonesian();

    std::vector<std::string> codes;
    for (const AppLanguage& language : AppLanguage::allCases()) {
        codes.push_back(language.rawValue());
    }
    EXPECT_EQ(codes, (std::vector<std::string> { "en", "id" }));
    EXPECT_EQ(english.title(), "English");
    EXPECT_EQ(indonesian.title(), "Bahasa Indonesia");
    EXPECT_EQ(english.locale(), "en_US");
    EXPECT_EQ(indonesian.locale(), "id_ID");
    EXPECT_FALSE(indonesian.isRightToLeft());
    EXPECT_EQ(english.number(1446), "1446");
    EXPECT_EQ(indonesian.number(1446), "1446");

    // English distinguishes one from other; Indonesian has one form.
    EXPECT_EQ(english.plural("duration.hours", 1), "1 hour");
    EXPECT_EQ(english.plural("duration.hours", 3), "3 hours");
    EXPECT_EQ(english.plural("duration.minutes", 0), "0 minutes");
    EXPECT_EQ(english.plural("duration.days", -1), "-1 day");
    EXPECT_EQ(english.plural("duration.days", 2), "2 days");
    EXPECT_EQ(english.plural("advance.reminder", 1, { { "prayer", "Asr" } }), "Asr in 1 minute");
    EXPECT_EQ(english.plural("advance.reminder", 10, { { "prayer", "Asr" } }), "Asr in 10 minutes");
    EXPECT_EQ(english.plural("queued.reminders", 1), "1 reminder queued.");
    EXPECT_EQ(indonesian.plural("duration.hours", 1), "1 jam");
    EXPECT_EQ(indonesian.plural("advance.reminder", 10, { { "prayer", "Asar" } }), "Asar dalam 10 menit");
    EXPECT_EQ(indonesian.plural("queued.reminders", 40), "40 pengingat dijadwalkan.");

    EXPECT_EQ(indonesian.text("hijri.month.9"), "Ramadan");
    EXPECT_EQ(indonesian.text("hijri.month.8"), "Syakban");
    // The placeholder is filled after the Indonesian text is chosen, so the argument lands inside
    // the translated sentence.
    EXPECT_EQ(indonesian.text("Remove {place} from saved locations", { { "place", "Bogor" } }),
              "Hapus Bogor dari lokasi tersimpan");
    // Where the English wording would describe another platform, the key stays and the text changes.
    EXPECT_EQ(english.text("Allowed by macOS"), "Allowed by the desktop");
}
