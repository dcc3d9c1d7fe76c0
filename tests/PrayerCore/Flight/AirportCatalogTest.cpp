// The airport catalogue: the shipped list, lookups by code, the search and its order, and what a
// broken or hostile Airports.json does to a catalogue loaded from a bundle of the test's own.

#include "PrayerCore/Flight/AirportCatalog.hpp"
#include "platform/calendar/LocaleServices.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace PrayerCore;
namespace fs = std::filesystem;

namespace {

// Builds a test airport at latitude 10, longitude 20 in zone "UTC", so only the code and the texts
// vary between airports. The default city "City" and country "Country" contain none of the queries
// the tests use, so only the fields a test sets can match.
FlightAirport airport(std::string code, std::string name, std::string city = "City", std::string country = "Country")
{
    return {std::move(code), std::move(name), std::move(city), std::move(country), 10, 20, "UTC"};
}

// Keeps the catalogue's order, so comparing these vectors checks the order of the results as well
// as which airports came back.
std::vector<std::string> codes(const std::vector<FlightAirport>& airports)
{
    std::vector<std::string> result;
    for (const FlightAirport& a : airports) {
        result.push_back(a.code);
    }
    return result;
}

// A bundle folder of the test's own, removed afterwards.
class TemporaryBundle {
public:
    // mkdtemp rewrites the trailing XXXXXX of the buffer in place, so folder_ gets the name of the
    // folder it created. If the call fails, the test is marked failed and the object still keeps
    // the pattern as its folder.
    TemporaryBundle()
    {
        std::string pattern = (fs::temp_directory_path() / "orvessa-airports-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary folder";
        }
        folder_ = pattern;
    }
    // Uses the error_code overload, so a failed removal is ignored and the destructor does not
    // throw.
    ~TemporaryBundle()
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    const fs::path& folder() const { return folder_; }

    AirportCatalog::Catalog withFile(const std::string& contents) const
    {
        // Truncates the file each time, so a reused bundle sees only the latest contents. The
        // temporary stream is closed at the end of this statement, before load reads the file.
        std::ofstream(folder_ / "Airports.json", std::ios::binary | std::ios::trunc) << contents;
        return AirportCatalog::Catalog::load(folder_);
    }

private:
    fs::path folder_;
};

// Returns a pointer into one thread_local string that the next call overwrites, so callers copy
// the text into a std::string before calling again. Because extra is placed after timeZoneID, a
// repeated key such as latitude comes after the first one in the object.
const char* element(const char* code, const char* extra = "")
{
    static thread_local std::string text;
    // For example, element("AAA") gives {"code":"AAA",...,"timeZoneID":"Asia/Jakarta"} with
    // latitude 1.5 and longitude 2.5.
    text = std::string(R"({"code":")") + code
        + R"(","name":"Name","city":"City","country":"Country","latitude":1.5,"longitude":2.5,"timeZoneID":"Asia/Jakarta")"
        + extra + "}";
    return text.c_str();
}

} // namespace

TEST(AirportCatalog, ShippedCatalogueHasTheAirportsThePlannerStartsWith)
{
    EXPECT_GT(AirportCatalog::airports().size(), 5000u);
    const auto cgk = AirportCatalog::airport("CGK");
    ASSERT_TRUE(cgk.has_value());
    EXPECT_EQ(cgk->timeZoneID, "Asia/Jakarta");
    EXPECT_EQ(cgk->place().id.uuidString(), "00000000-0000-4000-8000-00000043474B");
    // rfind with position 0 only looks for a match at the start, so this checks that the name
    // starts with the code and " · ".
    EXPECT_EQ(cgk->place().name.rfind("CGK · ", 0), 0u);
    EXPECT_EQ(AirportCatalog::airport("CGK")->place(), cgk->place());

    const auto jed = AirportCatalog::airport("jed");
    ASSERT_TRUE(jed.has_value());
    EXPECT_EQ(jed->code, "JED");
    EXPECT_EQ(jed->timeZoneID, "Asia/Riyadh");
    // Lookup ignores case but trims nothing. Surrounding spaces, an extra letter or an empty code
    // find no airport.
    EXPECT_FALSE(AirportCatalog::airport(" jed").has_value());
    EXPECT_FALSE(AirportCatalog::airport("JED ").has_value());
    EXPECT_FALSE(AirportCatalog::airport("JEDD").has_value());
    EXPECT_FALSE(AirportCatalog::airport("").has_value());
    // Every shipped airport must pass isValid, so none of them is one the catalogue would reject.
    for (const FlightAirport& a : AirportCatalog::airports()) {
        ASSERT_TRUE(a.isValid()) << a.code;
    }
}

TEST(AirportCatalog, SharedCatalogueIsLoadedOnceEvenWhenAskedFromManyThreads)
{
    std::vector<const AirportCatalog::Catalog*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Each thread writes only its own slot, so seen is never written by two threads at once. i
        // is captured by value, so each thread keeps its own index.
        threads.emplace_back([&, i] { seen[i] = &AirportCatalog::shared(); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    // All eight threads must get the same address, which means only one shared catalogue exists.
    for (const auto* catalog : seen) {
        EXPECT_EQ(catalog, seen[0]);
    }
}

TEST(AirportCatalog, SearchOfTheShippedCatalogue)
{
    // An empty query or one that is only whitespace, including the no-break space U+00A0, returns
    // nothing rather than the whole list.
    EXPECT_TRUE(AirportCatalog::search("").empty());
    EXPECT_TRUE(AirportCatalog::search("   ").empty());
    EXPECT_TRUE(AirportCatalog::search(" \n\t\u00A0").empty());

    // The airport whose code equals the query comes first, and the rest follow sorted by code.
    const auto jed = AirportCatalog::search("jed");
    ASSERT_GE(jed.size(), 2u);
    EXPECT_EQ(jed[0].code, "JED");
    EXPECT_TRUE(std::is_sorted(jed.begin() + 1, jed.end(),
                               [](const FlightAirport& a, const FlightAirport& b) { return a.code < b.code; }));
    // Unlike airport(), search trims surrounding whitespace, so "  JED\n" gives the same list as
    // "jed".
    EXPECT_EQ(codes(AirportCatalog::search("  JED\n")), codes(jed));

    // Accents and case do not matter, in either direction.
    const auto malaga = codes(AirportCatalog::search("malaga"));
    EXPECT_NE(std::find(malaga.begin(), malaga.end(), "AGP"), malaga.end());
    // "MÁLAGA" must give the same list as "malaga", with AGP among its results.
    EXPECT_EQ(codes(AirportCatalog::search("MÁLAGA")), malaga);

    // A common word matches far more than twenty airports.
    const auto common = AirportCatalog::search("international");
    // The result is cut to twenty, and the airports that are kept are sorted by code.
    EXPECT_EQ(common.size(), 20u);
    EXPECT_TRUE(std::is_sorted(common.begin(), common.end(),
                               [](const FlightAirport& a, const FlightAirport& b) { return a.code < b.code; }));
}

// The six airports are chosen so that "jed" matches a code, a name, a city and a country. BBB is
// the only one that matches nowhere.
TEST(AirportCatalog, ExactCodeFirstThenByCodeKeepingCatalogueOrderForEqualCodes)
{
    const AirportCatalog::Catalog catalog({
        airport("ZZZ", "Jeddah Old Field"),
        airport("JED", "King Abdulaziz"),
        airport("BBB", "Nothing here"),
        airport("DUP", "First duplicate", "Jedburgh"),
        airport("AAA", "Elsewhere", "City", "Jedland"),
        airport("DUP", "Second duplicate", "Jedburgh"),
    });
    // "jed" matches ZZZ by its name, JED by its code, both DUP entries by their city and AAA by
    // its country. JED is moved to the front, and the rest sort to AAA, DUP, DUP, ZZZ.
    const auto found = catalog.search("jed");
    // The two DUP entries keep their catalogue order, so the sort by code is stable.
    ASSERT_EQ(codes(found), (std::vector<std::string> {"JED", "AAA", "DUP", "DUP", "ZZZ"}));
    // "Jedd" is found only inside "Jeddah"; "Jedburgh" has no second d.
    EXPECT_EQ(found[2].name, "First duplicate");
    EXPECT_EQ(found[3].name, "Second duplicate");
    // No airport has the code "JEDD", so nothing is promoted.
    EXPECT_EQ(codes(catalog.search("Jedd")), (std::vector<std::string> {"ZZZ"}));
    // Characters whose upper case is two letters count as such when compared with a code.
    const AirportCatalog::Catalog sharp({airport("ASS", "Assiut"), airport("ABC", "Bassa")});
    EXPECT_EQ(codes(sharp.search("ass")), (std::vector<std::string> {"ASS", "ABC"}));
    EXPECT_EQ(sharp.airport("aß")->code, "ASS");
    // The Kelvin sign is canonically the letter K, so it names the same code.
    const AirportCatalog::Catalog kelvin(
        {airport("KUL", "Kuala Lumpur"), airport("AAA", "Oakland"), airport("AKL", "Auckland")});
    // U+212A followed by "ul" upper-cases to the code KUL.
    const auto kul = kelvin.airport("\u212Aul");
    ASSERT_TRUE(kul.has_value());
    EXPECT_EQ(kul->code, "KUL");
    // "aKl" equals the code AKL, which comes first, and is found in "Oakland". "Auckland" has
    // "ckl", not "akl", so it is not listed.
    EXPECT_EQ(codes(kelvin.search("a\u212Al")), (std::vector<std::string> {"AKL", "AAA"}));
}

TEST(AirportCatalog, SearchReturnsAtMostTwentyOfThirtyMatches)
{
    std::vector<FlightAirport> airports;
    // Adds 30 airports in reverse code order. i = 29 gives KBD, i = 26 gives KBA, i = 25 gives KAZ
    // and i = 0 gives KAA.
    for (int i = 29; i >= 0; --i) {
        airports.push_back(airport(std::string("K") + char('A' + i / 26) + char('A' + i % 26), "Common field"));
    }
    const AirportCatalog::Catalog catalog(airports);
    const auto found = catalog.search("common");
    // All 30 airports match. Codes are sorted before the cut, so the twenty kept run from KAA to
    // KAT (i = 19) rather than following the catalogue's order, which starts at KBD.
    ASSERT_EQ(found.size(), 20u);
    EXPECT_EQ(found.front().code, "KAA");
    EXPECT_EQ(found.back().code, "KAT");
}

// The search folds case and accents itself where that gives the locale's own answer; everywhere it
// must agree with asking the locale services field by field. Small slices of the real catalogue
// keep every slice's matches below the limit of twenty, so whole match sets are compared.
TEST(AirportCatalog, SearchAgreesWithTheLocaleServicesOnTheWholeCatalogue)
{
    // The queries cover accents, ß against ss, æ against ae, dotted and dotless i, an apostrophe,
    // a hyphen and a single letter.
    const std::vector<std::string> queries {"jed", "sao", "são", "ZURICH", "zür", "ae", "æ", "ss", "ß", "o'hare",
                                            "-", "ist", "İst", "ı", "ñ", "a", "Ola"};
    const auto& all = AirportCatalog::airports();
    // With slices of at most twenty airports, no query can hit the cap, so the full sets of
    // matches are compared. std::min shortens the last slice.
    for (std::size_t start = 0; start < all.size(); start += 20) {
        const std::vector<FlightAirport> slice(all.begin() + start, all.begin() + std::min(all.size(), start + 20));
        const AirportCatalog::Catalog catalog(slice);
        for (const std::string& query : queries) {
            std::vector<std::string> expected;
            for (const FlightAirport& a : slice) {
                // An airport is expected once if any of its four fields contains the query by the
                // locale's rule; break stops it being added twice.
                for (const std::string* text : {&a.code, &a.name, &a.city, &a.country}) {
                    if (platform::localizedStandardContains(*text, query)) {
                        expected.push_back(a.code);
                        break;
                    }
                }
            }
            std::vector<std::string> found = codes(catalog.search(query));
            // Both lists are sorted because search puts an exact code first, which this comparison
            // does not model.
            std::sort(expected.begin(), expected.end());
            std::sort(found.begin(), found.end());
            ASSERT_EQ(found, expected) << "query " << query << " in the slice from " << start;
        }
    }
}

// Elements that fail the checks are dropped one at a time, and the rest of the file still loads.
TEST(AirportCatalog, ElementsThatFailTheCodeOrPlaceChecksAreDropped)
{
    TemporaryBundle bundle;
    // AAA and ZZZ pass. The codes abc, ABCD, AB and ÄBC are not three capital letters. Latitude
    // 91, longitude -180.5 and latitude 1e300 are out of range, and Mars/Olympus is not a known
    // zone. EXT's extra key elevation does not drop it.
    std::string json = "[";
    json += element("AAA") + std::string(",");
    json += element("abc") + std::string(",");
    json += element("ABCD") + std::string(",");
    json += element("AB") + std::string(",");
    json += element("ÄBC") + std::string(",");
    json += element("LAT", R"(,"latitude":91)") + std::string(",");
    json += element("LON", R"(,"longitude":-180.5)") + std::string(",");
    json += element("TZX", R"(,"timeZoneID":"Mars/Olympus")") + std::string(",");
    json += element("BIG", R"(,"latitude":1e300)") + std::string(",");
    json += element("EXT", R"(,"elevation":12)") + std::string(",");
    json += element("ZZZ");
    json += "]";
    // Only AAA, EXT and ZZZ are left.
    const auto catalog = bundle.withFile(json);
    // Duplicate keys take the last value, as a JSON object read by the platform would.
    EXPECT_EQ(codes(catalog.airports()), (std::vector<std::string> {"AAA", "EXT", "ZZZ"}));
}

// Here, unlike a failed check, an error in the structure or types of any element empties the whole
// catalogue, even though AAA is valid.
TEST(AirportCatalog, MalformedFilesGiveAnEmptyCatalogue)
{
    TemporaryBundle bundle;
    const std::string valid = element("AAA");
    // Among the cases are an element of 200000 nested brackets, which loading must survive, and
    // the bytes C3 28, which are not valid UTF-8.
    const std::vector<std::pair<const char*, std::string>> files {
        {"an element without country", "[" + valid + R"(,{"code":"BBB","name":"N","city":"C","latitude":1,"longitude":2,"timeZoneID":"UTC"}])"},
        {"a coordinate as text", "[" + valid + "," + element("BBB", R"(,"latitude":"1.5")") + "]"},
        {"a code as number", "[" + valid + "," + element("BBB", R"(,"code":123)") + "]"},
        {"an object, not an array", "{\"airports\":[" + valid + "]}"},
        {"a null element", "[" + valid + ",null]"},
        {"NaN as a coordinate", "[" + valid + "," + element("BBB", R"(,"latitude":NaN)") + "]"},
        {"a coordinate beyond any double", "[" + valid + "," + element("BBB", R"(,"latitude":1e999)") + "]"},
        {"not JSON", "airports"},
        {"cut short", "[" + valid},
        {"empty", ""},
        {"invalid UTF-8", "[" + valid + "," + element("BBB", ",\"name\":\"\xC3\x28\"") + "]"},
        {"deeply nested", std::string(200000, '[') + std::string(200000, ']')},
    };
    for (const auto& [what, contents] : files) {
        const auto catalog = bundle.withFile(contents);
        EXPECT_TRUE(catalog.airports().empty()) << what;
        EXPECT_TRUE(catalog.search("a").empty()) << what;
        EXPECT_FALSE(catalog.airport("AAA").has_value()) << what;
    }
    // The same bundle then loads "[]" as zero airports and one valid element as one airport, so
    // the empty results above come from the contents, not from the folder.
    EXPECT_EQ(bundle.withFile("[]").airports().size(), 0u);
    EXPECT_EQ(bundle.withFile("[" + valid + "]").airports().size(), 1u);
}

TEST(AirportCatalog, MissingOrUnreadableFileGivesAnEmptyCatalogue)
{
    TemporaryBundle bundle;
    EXPECT_TRUE(AirportCatalog::Catalog::load(bundle.folder()).airports().empty());
    EXPECT_TRUE(AirportCatalog::Catalog::load(bundle.folder() / "no such bundle").airports().empty());
    // Creating a folder named Airports.json makes the path exist but leaves no file that can be
    // read.
    fs::create_directory(bundle.folder() / "Airports.json");
    EXPECT_TRUE(AirportCatalog::Catalog::load(bundle.folder()).airports().empty());
}

TEST(AirportCatalog, HugeTextsAreKeptAndSearchable)
{
    TemporaryBundle bundle;
    // 4 << 20 is 4194304 x characters, followed by one y.
    const std::string longName(4 << 20, 'x');
    const auto catalog = bundle.withFile("[" + std::string(element("HUG", (",\"name\":\"" + longName + "y\"").c_str())) + "]");
    ASSERT_EQ(catalog.airports().size(), 1u);
    EXPECT_EQ(catalog.airports()[0].name.size(), longName.size() + 1);
    // "xxy" is found only at the very end of the long name. "yx" is not found, because y is the
    // last character.
    EXPECT_EQ(codes(catalog.search("xxy")), (std::vector<std::string> {"HUG"}));
    EXPECT_TRUE(catalog.search("yx").empty());
}
