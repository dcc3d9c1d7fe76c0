/*
 * Tests for loading translations from a resource bundle and for looking up texts through them. A
 * fixture creates a bundle folder in a fresh temporary directory and writes .strings and
 * .stringsdict files into its Translations folder. It then calls loadTranslations, so each test
 * decides which language folders exist and what they hold. The tests check which folders count as
 * languages, and how text and plural lookups fall back to English and then to the bare key or
 * count. They also cover placeholder filling, decoding a stored language from JSON, and how the
 * core resource bundle is found among candidate folders.
 */
#include "PrayerCore/Localization/AppLanguage.hpp"
#include "PrayerCore/Localization/CoreResourceBundle.hpp"
#include "PrayerCore/Localization/Translations.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace PrayerCore;
namespace fs = std::filesystem;

namespace {

// Builds one plural entry as plist XML: the format %#@count@, with a count dictionary that holds
// an optional one form and a required other form. An empty one leaves the one form out, which is
// how the single-form Indonesian entries are written.
std::string pluralEntry(const std::string& key, const std::string& one, const std::string& other)
{
    std::string xml = "<key>" + key + "</key><dict><key>NSStringLocalizedFormatKey</key><string>%#@count@</string>"
        "<key>count</key><dict><key>NSStringFormatSpecTypeKey</key><string>NSStringPluralRuleType</string>"
        "<key>NSStringFormatValueTypeKey</key><string>ld</string>";
    if (!one.empty()) {
        xml += "<key>one</key><string>" + one + "</string>";
    }
    return xml + "<key>other</key><string>" + other + "</string></dict></dict>";
}

// Wraps the entries in the XML header, the plist element and the top-level dictionary that the
// plural loader reads.
std::string plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

// A resource bundle of our own in a temporary folder.
class TemporaryBundle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX with a unique name and creates the folder, so runs
        // do not share files. It needs a writable buffer, hence pattern.data().
        std::string pattern = (fs::temp_directory_path() / "orvessa-translations-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        bundleFolder_ = root_ / "Orvessa_PrayerCore.bundle";
        // Translations starts empty, so a test that writes nothing sees a bundle with no
        // languages.
        fs::create_directories(bundleFolder_ / "Translations");
    }
    // Removing the whole root also deletes the extra folders some tests create beside the bundle.
    void TearDown() override { fs::remove_all(root_); }

    void write(const fs::path& relative, const std::string& content)
    {
        const fs::path path = bundleFolder_ / "Translations" / relative;
        fs::create_directories(path.parent_path());
        // Binary mode writes the bytes as given, including the UTF-8 Arabic text.
        std::ofstream(path, std::ios::binary) << content;
    }

    // Reads the files again on every call, so a test can change files and call load again to see
    // the new state.
    TranslationTable load() { return loadTranslations(*Bundle::open(bundleFolder_)); }

    // The installed "id", "en", "ar" with a few entries each, and entries that do not count.
    void installThreeLanguages()
    {
        // Indonesian gets a plural file with duration.hours and a key English lacks. English gets
        // plurals Indonesian lacks. Arabic gets only a name, with no locale and no plural file.
        write("id.lproj/Localizable.strings", R"(
"language.name" = "Bahasa Indonesia";
"language.locale" = "id_ID";
"Asr" = "Asar";
)");
        write("id.lproj/Localizable.stringsdict",
              plist(pluralEntry("duration.hours", "", "%ld jam") + pluralEntry("only.indonesian", "", "%ld kali")));
        write("en.lproj/Localizable.strings", R"(
"language.name" = "English";
"language.locale" = "en_US";
"Fajr" = "Dawn";
"Asr" = "Afternoon";
)");
        write("en.lproj/Localizable.stringsdict",
              plist(pluralEntry("duration.hours", "%ld hour", "%ld hours")
                    + pluralEntry("advance.reminder", "{prayer} in %ld minute", "{prayer} in %ld minutes")
                    + pluralEntry("percent", "", "%ld%% of {total}")));
        write("ar.lproj/Localizable.strings", R"("language.name" = "العربية";)");
        // Entries that are not languages.
        write("EN.lproj/Localizable.strings", R"("Asr" = "ASR";)");
        write("e.lproj/Localizable.strings", R"("Asr" = "e";)");
        write("english.lproj/Localizable.strings", R"("Asr" = "english";)");
        // A folder holding only a plural file is not a language, because a language needs a
        // strings table.
        write("de.lproj/Localizable.stringsdict", plist(""));
        write("fr.strings", R"("Asr" = "fr";)");
        write("pt-BR.txt", "not a folder");
    }

    fs::path root_;
    fs::path bundleFolder_;
};

} // namespace

// Even an empty strings file makes its folder count. Two lower-case letters count, alone or
// followed by parts joined with - or _, as in pt-BR, sr-Latn_RS and zh_Hant. x, abcd, en-,
// toolong-abcdefghi, EN, e and english are refused. The table yields its codes in sorted order.
TEST_F(TemporaryBundle, OnlyLanguageFoldersWithAStringsTableCount)
{
    installThreeLanguages();
    write("zh_Hant.lproj/Localizable.strings", "");
    write("pt-BR.lproj/Localizable.strings", "");
    write("sr-Latn_RS.lproj/Localizable.strings", "");
    write("x.lproj/Localizable.strings", "");
    write("toolong-abcdefghi.lproj/Localizable.strings", "");
    write("en-.lproj/Localizable.strings", "");
    write("abcd.lproj/Localizable.strings", "");
    const TranslationTable table = load();
    std::vector<std::string> codes;
    for (const auto& [code, translation] : table) {
        codes.push_back(code);
    }
    EXPECT_EQ(codes, (std::vector<std::string> { "ar", "en", "id", "pt-BR", "sr-Latn_RS", "zh_Hant" }));
}

// allCases puts en first and the rest in languageOrder, so with ar, en and id installed the list
// is en, ar, id. languageOrder is a strict order: it is false for equal codes, and pt-BR comes
// before pt_BR.
TEST_F(TemporaryBundle, LanguagesAreListedEnglishFirst)
{
    installThreeLanguages();
    const TranslationTable table = load();
    std::vector<std::string> codes;
    for (const AppLanguage& language : AppLanguage::allCases(table)) {
        codes.push_back(language.rawValue());
    }
    EXPECT_EQ(codes, (std::vector<std::string> { "en", "ar", "id" }));

    EXPECT_TRUE(languageOrder("en", "ar"));
    EXPECT_FALSE(languageOrder("ar", "en"));
    EXPECT_FALSE(languageOrder("en", "en"));
    EXPECT_TRUE(languageOrder("ar", "id"));
    EXPECT_TRUE(languageOrder("pt-BR", "pt_BR"));
}

// With no language folders, or with no Translations folder at all, lookups still answer: text
// gives the key, plural gives the bare count and the locale is en_US.
TEST_F(TemporaryBundle, MissingOrEmptyTranslationsGiveAnEmptyTable)
{
    EXPECT_TRUE(load().empty());
    fs::remove_all(bundleFolder_ / "Translations");
    const TranslationTable table = load();
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(AppLanguage::allCases(table).empty());
    EXPECT_EQ(AppLanguage("id").text("Asr", {}, table), "Asr");
    EXPECT_EQ(AppLanguage("id").plural("duration.hours", 5, {}, table), "5");
    EXPECT_EQ(AppLanguage("id").locale(table), "en_US");
}

TEST_F(TemporaryBundle, TextFallsBackToEnglishThenToTheKey)
{
    installThreeLanguages();
    const TranslationTable table = load();
    EXPECT_EQ(localizedText("Asr", "id", {}, table), "Asar");
    EXPECT_EQ(localizedText("Fajr", "id", {}, table), "Dawn");     // no Indonesian entry: English text
    EXPECT_EQ(localizedText("Isha", "id", {}, table), "Isha");     // no entry anywhere: the key
    EXPECT_EQ(localizedText("Asr", "fr", {}, table), "Afternoon"); // language not installed: English
    EXPECT_EQ(localizedText("Asr", "en", {}, table), "Afternoon");
    EXPECT_EQ(localizedText("Asr", "EN", {}, table), "Afternoon");
    // No table holds this key, so the key itself is used and its placeholder is still filled.
    EXPECT_EQ(localizedText("Remove {place} from saved locations", "id", { { "place", "Bandung" } }, table),
              "Remove Bandung from saved locations");

    // Without an English translation the key stands in for it.
    fs::remove_all(bundleFolder_ / "Translations" / "en.lproj");
    const TranslationTable withoutEnglish = load();
    EXPECT_EQ(localizedText("Fajr", "id", {}, withoutEnglish), "Fajr");
    EXPECT_EQ(localizedText("Asr", "id", {}, withoutEnglish), "Asar");
}

TEST_F(TemporaryBundle, MalformedStringsTableCountsButHoldsNothing)
{
    installThreeLanguages();
    // The folder still counts as Indonesian because the file exists, but the failed parse leaves
    // it with no entries, so Asr falls back to English.
    write("id.lproj/Localizable.strings", "\"Asr\" = \"Asar\"  /* no semicolon */");
    const TranslationTable table = load();
    ASSERT_TRUE(table.count("id"));
    EXPECT_EQ(localizedText("Asr", "id", {}, table), "Afternoon");
    EXPECT_EQ(AppLanguage("id").locale(table), "id");  // no "language.locale" entry: the code
}

TEST_F(TemporaryBundle, TitleAndLocale)
{
    installThreeLanguages();
    const TranslationTable table = load();
    // An uninstalled language takes English's name and locale. Arabic reads right to left;
    // Indonesian and the fallback do not. Numbers come out as ASCII digits, with a leading minus
    // for negatives.
    EXPECT_EQ(AppLanguage("id").title(table), "Bahasa Indonesia");
    EXPECT_EQ(AppLanguage("ar").title(table), "العربية");
    EXPECT_EQ(AppLanguage("fr").title(table), "English");
    EXPECT_EQ(AppLanguage("id").locale(table), "id_ID");
    EXPECT_EQ(AppLanguage("ar").locale(table), "ar");  // no "language.locale": the code
    EXPECT_EQ(AppLanguage("fr").locale(table), "en_US");
    EXPECT_EQ(languageLocale("fr", table), "en_US");
    EXPECT_TRUE(AppLanguage("ar").isRightToLeft(table));
    EXPECT_FALSE(AppLanguage("id").isRightToLeft(table));
    EXPECT_FALSE(AppLanguage("fr").isRightToLeft(table));
    EXPECT_EQ(AppLanguage("en").number(1446, table), "1446");
    EXPECT_EQ(AppLanguage("id").number(-12345, table), "-12345");
}

TEST_F(TemporaryBundle, PluralLookup)
{
    installThreeLanguages();
    const TranslationTable table = load();
    const AppLanguage english("en");
    const AppLanguage indonesian("id");
    // English rules choose the form: 1 takes one, while 0 and 2 take other.
    EXPECT_EQ(english.plural("duration.hours", 1, {}, table), "1 hour");
    EXPECT_EQ(english.plural("duration.hours", 0, {}, table), "0 hours");
    EXPECT_EQ(english.plural("duration.hours", 2, {}, table), "2 hours");
    EXPECT_EQ(indonesian.plural("duration.hours", 1, {}, table), "1 jam");
    // No Indonesian entry: the English entry, formatted by English rules.
    EXPECT_EQ(indonesian.plural("advance.reminder", 1, { { "prayer", "Asar" } }, table), "Asar in 1 minute");
    EXPECT_EQ(english.plural("advance.reminder", 10, { { "prayer", "Asr" } }, table), "Asr in 10 minutes");
    // An Indonesian-only entry serves Indonesian; English has nothing, so English gets the bare count.
    EXPECT_EQ(indonesian.plural("only.indonesian", 3, {}, table), "3 kali");
    EXPECT_EQ(english.plural("only.indonesian", 3, {}, table), "3");
    // A language without a translation uses English.
    EXPECT_EQ(AppLanguage("ar").plural("duration.hours", 1, {}, table), "1 hour");
    EXPECT_EQ(AppLanguage("fr").plural("duration.hours", 5, {}, table), "5 hours");
    // No valid entry anywhere: the bare count, arguments unused.
    EXPECT_EQ(english.plural("duration.minutes", -3, { { "x", "y" } }, table), "-3");
    // Escaped percent signs and placeholders in forms.
    EXPECT_EQ(english.plural("percent", 40, { { "total", "60" } }, table), "40% of 60");
}

TEST_F(TemporaryBundle, BrokenOrRefusedPluralFilesCountAsNoEntry)
{
    installThreeLanguages();
    // A broken Indonesian file: Indonesian falls back to English.
    write("id.lproj/Localizable.stringsdict", "<plist><dict><key>duration.hours</key>");
    // An English file with one top-level value that is not a dictionary refuses all of its keys.
    write("en.lproj/Localizable.stringsdict",
          plist(pluralEntry("duration.hours", "%ld hour", "%ld hours") + "<key>note</key><string>x</string>"));
    // A file that fails to parse and a file with a non-dictionary top-level value both give no
    // plural entries. With neither language holding the key, 2 comes back as the bare count.
    const TranslationTable table = load();
    EXPECT_FALSE(hasPluralEntry("duration.hours", "id", table));
    EXPECT_FALSE(hasPluralEntry("duration.hours", "en", table));
    EXPECT_EQ(AppLanguage("id").plural("duration.hours", 2, {}, table), "2");
}

// A form with two %ld is refused for that key only, while other keys in the same file stay usable.
// Indonesian then falls back to the English entry, giving 2 hours.
TEST_F(TemporaryBundle, RefusedEntryFallsBackToEnglish)
{
    installThreeLanguages();
    write("id.lproj/Localizable.stringsdict",
          plist(pluralEntry("duration.hours", "", "%ld jam %ld menit") + pluralEntry("ok", "", "%ld oke")));
    const TranslationTable table = load();
    EXPECT_FALSE(hasPluralEntry("duration.hours", "id", table));
    EXPECT_TRUE(hasPluralEntry("ok", "id", table));
    EXPECT_FALSE(hasPluralEntry("ok", "fr", table));
    EXPECT_EQ(AppLanguage("id").plural("duration.hours", 2, {}, table), "2 hours");
    // A missing plural file: no entries for that language.
    fs::remove(bundleFolder_ / "Translations" / "id.lproj" / "Localizable.stringsdict");
    EXPECT_FALSE(hasPluralEntry("ok", "id", load()));
}

// Each stored value decodes to the listed code. Values that name no installed language, such as fr
// and the empty string, decode to en. A number or a default JSON value throws JSONDecodingError.
// Encoding writes the raw code as a JSON string.
TEST_F(TemporaryBundle, LanguageJSON)
{
    installThreeLanguages();
    const TranslationTable table = load();
    struct Case {
        const char* stored;
        const char* expected;
    };
    for (const Case& c : { Case { "english", "en" }, Case { "indonesian", "id" }, Case { "ar", "ar" },
                           Case { "id", "id" }, Case { "fr", "en" }, Case { "English", "en" },
                           Case { "EN", "en" }, Case { "", "en" } }) {
        EXPECT_EQ(AppLanguage::fromJSON(JSON(c.stored), "language", table).rawValue(), c.expected) << c.stored;
    }
    EXPECT_THROW(AppLanguage::fromJSON(JSON(1), "language", table), JSONDecodingError);
    EXPECT_THROW(AppLanguage::fromJSON(JSON(), "language", table), JSONDecodingError);
    EXPECT_EQ(AppLanguage("pt-BR").toJSON().dump(), "\"pt-BR\"");
}

// Each translation's bundle is rooted at its own .lproj folder and finds only resources inside it.
// Arabic has no plural file, and a name leading through ../ into en.lproj is not found.
TEST_F(TemporaryBundle, TranslationLocatesItsOwnFolder)
{
    installThreeLanguages();
    const TranslationTable table = load();
    EXPECT_EQ(table.at("id").bundle().path(), bundleFolder_ / "Translations" / "id.lproj");
    EXPECT_TRUE(table.at("id").bundle().pathForResource("Localizable", "stringsdict"));
    EXPECT_FALSE(table.at("ar").bundle().pathForResource("Localizable", "stringsdict"));
    EXPECT_FALSE(table.at("ar").bundle().pathForResource("../en.lproj/Localizable", "strings"));
}

// Placeholders are filled in one pass, so an inserted value such as {place} is not scanned again,
// and unknown names stay as written. In {a{a} the first brace has no valid name before the next
// brace, so it stays and only the inner {a} becomes x.
TEST(FillPlaceholders, Cases)
{
    const TextArguments arguments { { "place", "Bandung" }, { "place_2", "Bogor" }, { "hours", "{place}" },
                                    { "a", "x" } };
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] {
        { "Remove {place} from saved locations", "Remove Bandung from saved locations" },
        { "{place}{place_2}", "BandungBogor" },
        { "{missing} stays", "{missing} stays" },
        { "in {hours}", "in {place}" },  // an inserted value is never expanded
        { "{2} {} {a-b} {_a} { a}", "{2} {} {a-b} {_a} { a}" },
        { "{{a}}", "{x}" },
        { "{a", "{a" },
        { "{a{a}", "{ax" },
        { "\u00B7 {a} \u2192", "\u00B7 x \u2192" },
        { "", "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fillPlaceholders(c.text, arguments), c.expected) << c.text;
    }
}

// For this program the first two candidates are both its Resources folder and the third is its
// bundle folder itself.
TEST(CoreResourceBundle, CandidatesInOrder)
{
    const auto mainBundle = Bundle::mainBundleFolder();
    ASSERT_TRUE(mainBundle);
    const std::vector<fs::path> candidates = coreResourceBundleCandidates();
    // The library is linked into this test program, so its code bundle is the program's own bundle.
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0], *mainBundle / "Resources");
    EXPECT_EQ(candidates[1], *mainBundle / "Resources");
    EXPECT_EQ(candidates[2], *mainBundle);
}

TEST(CoreResourceBundle, BuildTreeHasTheBundleBesideThisProgram)
{
    EXPECT_EQ(coreResourceBundle().path(), *Bundle::mainBundleFolder() / "Resources" / "Orvessa_PrayerCore.bundle");
    // Both calls return the same address, so coreResourceBundle finds the bundle once and hands
    // back the same object afterwards.
    EXPECT_EQ(&coreResourceBundle(), &coreResourceBundle());
}

// A candidate counts only if it holds a folder with the core bundle's name. Missing folders, empty
// folders and a plain file with that name are passed over. The first candidate that qualifies
// wins, even when a later one also does.
TEST_F(TemporaryBundle, FirstCandidateThatOpensWins)
{
    const fs::path empty = root_ / "empty";
    const fs::path withFile = root_ / "withFile";
    const fs::path withBundle = root_ / "withBundle";
    fs::create_directories(empty);
    fs::create_directories(withFile);
    std::ofstream(withFile / "Orvessa_PrayerCore.bundle") << "a file is no bundle";
    fs::create_directories(withBundle / "Orvessa_PrayerCore.bundle");

    EXPECT_FALSE(findCoreResourceBundle({}));
    EXPECT_FALSE(findCoreResourceBundle({ root_ / "missing", empty, withFile }));
    const auto found = findCoreResourceBundle({ root_ / "missing", empty, withFile, withBundle, root_ });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path(), withBundle / "Orvessa_PrayerCore.bundle");
    EXPECT_EQ(findCoreResourceBundle({ root_, withBundle })->path(), bundleFolder_);
}

TEST(CoreResourceBundleDeathTest, ProgramWithoutTheBundleStops)
{
    // A copy of this program in a folder without the bundle cannot find it.
    std::string pattern = (fs::temp_directory_path() / "orvessa-nobundle-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const fs::path program = folder / "program";
    // The running program is copied into a fresh folder with no bundle beside it. The child runs
    // only the disabled lookup test, and its output goes to a file for the checks below.
    fs::copy_file("/proc/self/exe", program);
    fs::permissions(program, fs::perms::owner_all);
    const std::string command = "'" + program.string()
        + "' --gtest_filter=CoreResourceBundleDeathTest.DISABLED_LookupInThisFolder --gtest_also_run_disabled_tests"
          " > '" + (folder / "out.txt").string() + "' 2>&1";
    // The child must exit with a nonzero status and print the not-found message, which shows that
    // a failed lookup ends the program rather than returning.
    const int status = std::system(command.c_str());
    std::ifstream output(folder / "out.txt");
    const std::string text((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    fs::remove_all(folder);
    EXPECT_NE(status, 0);
    EXPECT_NE(text.find("unable to find bundle named Orvessa_PrayerCore"), std::string::npos) << text;
}

// Run only by the test above, in a copy of this program that has no bundle beside it.
TEST(CoreResourceBundleDeathTest, DISABLED_LookupInThisFolder)
{
    // Called only for its effect: with no bundle beside the program, this call ends the process.
    coreResourceBundle();
}
