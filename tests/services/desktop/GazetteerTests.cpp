// The offline gazetteer on the file the application ships: what people type finds the place they mean,
// places of one name are told apart by their regions, text that is no name finds nothing, a fix is named
// by the nearest place within reach, and a file that is not whole is refused.
#include "services/desktop/Gazetteer.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

using platform::Gazetteer;
using platform::GazetteerError;
using platform::Placemark;

namespace {

const std::filesystem::path shippedFile = std::filesystem::path(ORVESSA_SOURCE_DIR) / "app/resources/Gazetteer.bin";

// Opened once for the whole suite: every test reads the same file.
class GazetteerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gazetteer = std::make_unique<Gazetteer>(shippedFile); }
    static void TearDownTestSuite() { gazetteer.reset(); }

    static std::unique_ptr<Gazetteer> gazetteer;
};

std::unique_ptr<Gazetteer> GazetteerTest::gazetteer;

std::string describe(const std::vector<Placemark>& found)
{
    std::string text;
    for (std::size_t i = 0; i < found.size() && i < 5; ++i) {
        text += (i ? "; " : "") + found[i].name.value_or("?") + ", " + found[i].country.value_or("?");
    }
    return text;
}

} // namespace

TEST_F(GazetteerTest, WhatPeopleTypeFindsThePlaceTheyMeanFirst)
{
    struct Case {
        const char* query;
        const char* name;
        const char* country;
        const char* zone;
    };
    const Case cases[] = {
        {"Mecca", "Mecca", "Saudi Arabia", "Asia/Riyadh"},
        {"Makkah", "Mecca", "Saudi Arabia", "Asia/Riyadh"},
        {"Mekah", "Mecca", "Saudi Arabia", "Asia/Riyadh"},
        {"Madinah", "Medina", "Saudi Arabia", "Asia/Riyadh"},
        {"Medina", "Medina", "Saudi Arabia", "Asia/Riyadh"},
        {"Jakarta, Indonesia", "Jakarta", "Indonesia", "Asia/Jakarta"},
        {"Bandung", "Bandung", "Indonesia", "Asia/Jakarta"},
        {"münchen", "Munich", "Germany", "Europe/Berlin"},
        {"Zürich", "Zürich", "Switzerland", "Europe/Zurich"},
        {"São Paulo", "São Paulo", "Brazil", "America/Sao_Paulo"},
        {"new york", "New York City", "United States", "America/New_York"},
        {"Tokyo", "Tokyo", "Japan", "Asia/Tokyo"},
        {"İstanbul", "Istanbul", "Turkey", "Europe/Istanbul"},
        {"القاهرة", "Cairo", "Egypt", "Africa/Cairo"},
        // Case, accents and marks do not matter; neither do extra spaces or a dash for a space.
        {"MÜNCHEN", "Munich", "Germany", "Europe/Berlin"},
        {"Munchen", "Munich", "Germany", "Europe/Berlin"},
        {"  sao   PAULO ", "São Paulo", "Brazil", "America/Sao_Paulo"},
        {"istanbul", "Istanbul", "Turkey", "Europe/Istanbul"},
        // Invisible format characters, as pasted text brings them, do not count.
        {"ja\u200Bkarta", "Jakarta", "Indonesia", "Asia/Jakarta"},
        {"\u200FJakarta\u200E", "Jakarta", "Indonesia", "Asia/Jakarta"},
        {"\u2067Jakarta\u2069, \u2066Indonesia\u2069", "Jakarta", "Indonesia", "Asia/Jakarta"},
        {"\uFEFFMek\u200Dah", "Mecca", "Saudi Arabia", "Asia/Riyadh"},
        // The start of a name.
        {"Jakart", "Jakarta", "Indonesia", "Asia/Jakarta"},
        // The country narrows the city: by name, without a comma, or by code.
        {"Medina United States", "Medina", "United States", nullptr},
        {"Medina, US", "Medina", "United States", nullptr},
        {"Medina, sa", "Medina", "Saudi Arabia", "Asia/Riyadh"},
        {"Paris, Canada", "Paris", "Canada", "America/Toronto"},
        // A country part that names no country leaves the city to decide.
        {"Jakarta, Java", "Jakarta", "Indonesia", "Asia/Jakarta"},
    };
    for (const Case& c : cases) {
        const std::vector<Placemark> found = gazetteer->search(c.query, "en_US");
        ASSERT_FALSE(found.empty()) << c.query;
        EXPECT_LE(found.size(), Gazetteer::searchLimit);
        const Placemark& first = found.front();
        EXPECT_EQ(first.name, c.name) << c.query << " found " << describe(found);
        EXPECT_EQ(first.locality, first.name);
        EXPECT_EQ(first.country, c.country) << c.query << " found " << describe(found);
        if (c.zone != nullptr) {
            EXPECT_EQ(first.timeZoneID, c.zone) << c.query;
        }
        EXPECT_TRUE(first.latitude && first.longitude) << c.query;
    }
}

TEST_F(GazetteerTest, WholeNamesComeBeforePrefixesAndBiggerPlacesBeforeSmaller)
{
    // Jakar, a town in Bhutan, is the whole name; Jakarta, far bigger, only starts with it.
    const std::vector<Placemark> found = gazetteer->search("Jakar", "en_US");
    ASSERT_GE(found.size(), 2u);
    EXPECT_EQ(found[0].name, "Jakar") << describe(found);
    EXPECT_EQ(found[1].name, "Jakarta") << describe(found);
    // Among whole names, the most populous first.
    const std::vector<Placemark> paris = gazetteer->search("Paris", "en_US");
    ASSERT_GE(paris.size(), 2u);
    EXPECT_EQ(paris[0].country, "France") << describe(paris);
    EXPECT_EQ(paris[1].name, "Parys") << "its other name is Paris; " << describe(paris);
    // A short prefix still answers with at most a screenful.
    EXPECT_EQ(gazetteer->search("s", "en_US").size(), Gazetteer::searchLimit);
}

TEST_F(GazetteerTest, CountriesAreNamedAndMatchedInTheUsersLanguage)
{
    const std::vector<Placemark> found = gazetteer->search("Madinah, Arab Saudi", "id_ID");
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().name, "Medina");
    EXPECT_EQ(found.front().country, "Arab Saudi");
    // English names work whatever the language.
    const std::vector<Placemark> english = gazetteer->search("Madinah, Saudi Arabia", "id_ID");
    ASSERT_FALSE(english.empty());
    EXPECT_EQ(english.front().country, "Arab Saudi");
}

TEST_F(GazetteerTest, TextThatIsNoNameFindsNothing)
{
    const std::string cases[] = {
        "",
        "    \t  ",
        std::string(10'000, 'a'),
        std::string(10'000, ' ') + "Jakarta",
        "Jak\xFF" "arta",
        "\xC3",                 // cut short
        "\xC0\xAF",             // overlong
        "\xED\xA0\x80",         // a surrogate
        std::string("Jak\0arta", 8),
        ",",
        ", Indonesia",
        "Qxzzyqq",
        "-",
    };
    for (const std::string& query : cases) {
        EXPECT_TRUE(gazetteer->search(query, "en_US").empty()) << query.substr(0, 40);
    }
}

TEST_F(GazetteerTest, FoldingIgnoresCaseAccentsMarksAndSpacing)
{
    struct Case {
        const char* text;
        const char* folded;
    };
    const Case cases[] = {
        {"München", "munchen"},
        {"MÜNCHEN", "munchen"},
        {"Munchen", "munchen"},
        {"İstanbul", "istanbul"},
        {"Straße", "strasse"},
        {"ΟΔΟΣ", "οδοσ"},
        {"Saint\u2011Denis", "saint denis"},
        {" a \t b ", "a b"},
        {"القَاهِرَة", "القاهرة"},
        {"ﬁ", "fi"},
        {"ja\u200Bkarta", "jakarta"},
        {"\u200E\u200Fjakarta\u2066\u2067\u2068\u2069", "jakarta"},
        {"\uFEFFjak\u200C\u200Darta\u2060", "jakarta"},
        {"Saint \u200B- Denis", "saint denis"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Gazetteer::foldForSearch(c.text), c.folded) << c.text;
    }
    EXPECT_FALSE(Gazetteer::foldForSearch("\xFF"));
}

TEST_F(GazetteerTest, PlacesOfOneNameAreToldApartByRegionAndCoordinates)
{
    // Springfield in Illinois and in Missouri share name, country and zone; only the state tells them apart.
    std::set<std::string> regions;
    for (const Placemark& found : gazetteer->search("Springfield", "en_US")) {
        if (found.country == "United States" && found.timeZoneID == "America/Chicago" && found.administrativeArea) {
            regions.insert(*found.administrativeArea);
        }
    }
    EXPECT_TRUE(regions.contains("Illinois") && regions.contains("Missouri"));

    // Two Bandungs lie in West Java: what the rows can show (name, region, country, zone, and the
    // coordinates to two decimals) still differs for every answer.
    const std::vector<Placemark> bandung = gazetteer->search("Bandung, Indonesia", "id_ID");
    int westJava = 0;
    for (const Placemark& found : bandung) {
        westJava += found.name == "Bandung" && found.administrativeArea == "West Java";
    }
    EXPECT_EQ(westJava, 2);
    for (const char* query : {"Springfield", "Bandung, Indonesia", "Paris", "San José"}) {
        const std::vector<Placemark> found = gazetteer->search(query, "en_US");
        ASSERT_GT(found.size(), 1u) << query;
        std::set<std::tuple<std::string, std::string, std::string, std::string, long, long>> shown;
        for (const Placemark& mark : found) {
            ASSERT_TRUE(mark.latitude && mark.longitude) << query;
            shown.emplace(*mark.name, mark.administrativeArea.value_or(""), *mark.country, *mark.timeZoneID,
                          std::lround(*mark.latitude * 100), std::lround(*mark.longitude * 100));
        }
        EXPECT_EQ(shown.size(), found.size()) << query;
    }
}

TEST_F(GazetteerTest, AFixIsNamedByTheNearestPlaceWithinReach)
{
    // Central Jakarta.
    const auto jakarta = gazetteer->nearest(-6.1754, 106.8272);
    ASSERT_TRUE(jakarta);
    EXPECT_EQ(jakarta->name, "Jakarta");
    EXPECT_EQ(jakarta->locality, "Jakarta");
    EXPECT_EQ(jakarta->administrativeArea, "Jakarta");
    EXPECT_EQ(jakarta->country, "Indonesia");
    EXPECT_EQ(jakarta->timeZoneID, "Asia/Jakarta");
    ASSERT_TRUE(jakarta->latitude && jakarta->longitude);
    EXPECT_NEAR(*jakarta->latitude, -6.1754, 0.1);
    EXPECT_NEAR(*jakarta->longitude, 106.8272, 0.1);
    // 20 km out to sea from Jakarta's coast: still named after the coast.
    const auto offshore = gazetteer->nearest(-5.93, 106.85);
    ASSERT_TRUE(offshore);
    EXPECT_EQ(offshore->country, "Indonesia");
    EXPECT_TRUE(offshore->name && !offshore->name->empty());
    // The middle of the Pacific and the North Pole: nothing within reach.
    EXPECT_FALSE(gazetteer->nearest(-30.0, -140.0));
    EXPECT_FALSE(gazetteer->nearest(90.0, 0.0));
    // Across the date line: a point just west of 180° finds Egvekinot, 42 km away just east of it.
    const auto chukotka = gazetteer->nearest(66.32, 179.95);
    ASSERT_TRUE(chukotka);
    EXPECT_EQ(chukotka->name, "Egvekinot");
}

TEST(GazetteerFile, AFileThatIsNotWholeIsRefused)
{
    std::ifstream in(shippedFile, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 100'000u);
    const std::filesystem::path file = std::filesystem::temp_directory_path()
                                       / ("orvessa-gazetteer-test-" + std::to_string(::getpid()) + ".bin");
    struct Case {
        const char* what;
        std::string content;
    };
    std::string flipped = bytes;
    flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 1);
    std::string otherVersion = bytes;
    otherVersion[4] = static_cast<char>(otherVersion[4] - 1);
    // A place whose region number points past the region names, under a checksum that matches.
    std::uint32_t placesAt = 0;
    std::uint32_t regionCount = 0;
    std::memcpy(&placesAt, bytes.data() + 44, 4);
    std::memcpy(&regionCount, bytes.data() + 40, 4);
    std::string badRegion = bytes;
    std::uint32_t packed = 0;
    std::memcpy(&packed, badRegion.data() + placesAt + 16, 4);
    packed = (packed & 0x7FFFFu) | ((regionCount + 1) << 19);
    std::memcpy(badRegion.data() + placesAt + 16, &packed, 4);
    const auto checksum = static_cast<std::uint32_t>(
        ::crc32_z(0, reinterpret_cast<const Bytef*>(badRegion.data()) + 16, badRegion.size() - 16));
    std::memcpy(badRegion.data() + 12, &checksum, 4);
    const Case cases[] = {
        {"empty", ""},
        {"cut short", bytes.substr(0, bytes.size() - 1)},
        {"only the header", bytes.substr(0, 80)},
        {"one bit changed", flipped},
        {"the earlier format version", otherVersion},
        {"a region past the names", badRegion},
        {"something else", std::string(200, 'x')},
    };
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
        EXPECT_THROW(Gazetteer {file}, GazetteerError) << c.what;
    }
    std::filesystem::remove(file);
    EXPECT_THROW(Gazetteer {file}, GazetteerError) << "missing";
    EXPECT_THROW(Gazetteer {std::filesystem::temp_directory_path()}, GazetteerError) << "a folder";
}
