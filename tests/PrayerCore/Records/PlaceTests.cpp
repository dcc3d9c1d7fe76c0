/*
 * Checks Place on its own: validity of its name, coordinates and zone, the fallback to GMT for an
 * unknown zone, the two shared presets, field-wise equality, and its JSON form. Writing keeps key
 * order and an upper-case identifier and refuses non-finite coordinates. Reading accepts any key
 * order, ignores extra keys, reports the failing key and error kind, and does not validate. A
 * final test covers the UUID text form that the identifiers use.
 */
#include "PrayerCore/Records/Place.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace PrayerCore;

namespace {

// A later test parses the lower-case form of this text and expects this same value, so parsing
// ignores hex case.
const UUID sampleID = *UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

Place sample()
{
    return Place { sampleID, "Bandung", -6.9175, 107.6191, "Asia/Jakarta" };
}

} // namespace

TEST(Place, Validity)
{
    struct Case {
        const char* what;
        Place place;
        bool valid;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Copies the sample and applies one change, so each case breaks exactly one field.
    auto with = [](auto change) {
        Place place = sample();
        change(place);
        return place;
    };
    // Names made only of whitespace, including no-break, ideographic and line-separator
    // characters, are invalid, but spaces around a real name are not. Latitude -90 to 90 and
    // longitude -180 to 180 are inclusive. Zones must match a known identifier exactly, case
    // included.
    const std::vector<Case> cases {
        { "sample", sample(), true },
        { "spaces only", with([](Place& p) { p.name = "   "; }), false },
        { "line break only", with([](Place& p) { p.name = "\n"; }), false },
        { "tabs and no-break spaces", with([](Place& p) { p.name = "\t\u00A0\u3000\u2028"; }), false },
        { "empty name", with([](Place& p) { p.name = ""; }), false },
        { "name with spaces around", with([](Place& p) { p.name = "  Bandung \n"; }), true },
        { "latitude 90", with([](Place& p) { p.latitude = 90; }), true },
        { "latitude -90", with([](Place& p) { p.latitude = -90; }), true },
        { "longitude -180", with([](Place& p) { p.longitude = -180; }), true },
        { "longitude 180", with([](Place& p) { p.longitude = 180; }), true },
        { "latitude 90.000001", with([](Place& p) { p.latitude = 90.000001; }), false },
        { "longitude -180.5", with([](Place& p) { p.longitude = -180.5; }), false },
        { "latitude NaN", with([&](Place& p) { p.latitude = nan; }), false },
        { "longitude infinite", with([&](Place& p) { p.longitude = inf; }), false },
        { "unknown zone", with([](Place& p) { p.timeZoneID = "Mars/Olympus"; }), false },
        { "empty zone", with([](Place& p) { p.timeZoneID = ""; }), false },
        { "zone in wrong case", with([](Place& p) { p.timeZoneID = "asia/jakarta"; }), false },
        { "UTC zone", with([](Place& p) { p.timeZoneID = "UTC"; }), true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.place.isValid(), c.valid) << c.what;
    }
}

// An unknown zone does not make timeZone() fail: it returns GMT with a zero offset at any instant,
// while isValid still rejects the place.
TEST(Place, TimeZoneFallsBackToGMT)
{
    EXPECT_EQ(sample().timeZone().identifier(), "Asia/Jakarta");
    Place mars = sample();
    mars.timeZoneID = "Mars/Olympus";
    EXPECT_EQ(mars.timeZone().identifier(), "GMT");
    EXPECT_EQ(mars.timeZone().secondsFromGMT(Heliq::Date::sinceReferenceDate(7.6e8)), 0);
}

TEST(Place, PresetsAreBuiltOncePerProcess)
{
    EXPECT_EQ(Place::jakarta().name, "Jakarta");
    EXPECT_EQ(Place::jakarta().latitude, -6.2088);
    EXPECT_EQ(Place::jakarta().longitude, 106.8456);
    EXPECT_EQ(Place::jakarta().timeZoneID, "Asia/Jakarta");
    EXPECT_EQ(Place::makkah().name, "Makkah");
    EXPECT_EQ(Place::makkah().latitude, 21.4225);
    EXPECT_EQ(Place::makkah().longitude, 39.8262);
    EXPECT_EQ(Place::makkah().timeZoneID, "Asia/Riyadh");
    EXPECT_TRUE(Place::jakarta().isValid());
    EXPECT_TRUE(Place::makkah().isValid());

    // The same address on both calls shows each preset is one stored object, so its random
    // identifier stays fixed for the process.
    EXPECT_EQ(&Place::jakarta(), &Place::jakarta());
    EXPECT_NE(Place::jakarta().id, Place::makkah().id);
    EXPECT_NE(Place::jakarta().id, UUID());
    // Version 4 random identifiers.
    EXPECT_EQ(Place::jakarta().id.uuidString()[14], '4');
}

TEST(Place, EqualityComparesEveryField)
{
    EXPECT_EQ(sample(), sample());
    Place other = sample();
    other.id = UUID::random();
    EXPECT_NE(other, sample());
    other = sample();
    other.name = "bandung";
    EXPECT_NE(other, sample());
    other = sample();
    // A change of 1e-8 in latitude is enough to break equality, so no tolerance is applied.
    other.latitude = -6.91750001;
    EXPECT_NE(other, sample());
    other = sample();
    other.timeZoneID = "Asia/Makassar";
    EXPECT_NE(other, sample());
    other = sample();
    other.longitude = 0.0;
    // -0.0 == 0.0 holds for doubles, so places that differ only in the sign of a zero longitude
    // compare equal.
    Place negativeZero = other;
    negativeZero.longitude = -0.0;
    EXPECT_EQ(other, negativeZero);
}

TEST(Place, JSONKeepsFieldOrderAndUpperCaseIdentifier)
{
    Place place = sample();
    // A lower-case identifier is written in upper case, yet parses back to the same UUID, so the
    // round trip still matches.
    place.id = *UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    EXPECT_EQ(place.toJSON().dump(),
              R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"Bandung","latitude":-6.9175,)"
              R"("longitude":107.6191,"timeZoneID":"Asia/Jakarta"})");
    EXPECT_EQ(Place::fromJSON(JSON::parse(place.toJSON().dump())), place);
}

TEST(Place, JSONReadsAnyKeyOrderAndIgnoresUnknownKeys)
{
    const JSON json = JSON::parse(R"({"timeZoneID":"Asia/Jakarta","extra":[1,2],"longitude":107,
        "latitude":-6.9175,"name":"Bandung","id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"})");
    const Place place = Place::fromJSON(json);
    EXPECT_EQ(place.id, sampleID);
    // The integer 107 reads as the double 107.0.
    EXPECT_EQ(place.longitude, 107.0);
}

TEST(Place, JSONWithNonFiniteCoordinateIsNotWritten)
{
    Place place = sample();
    place.latitude = std::numeric_limits<double>::infinity();
    // Writing refuses a non-finite coordinate with JSONEncodingError, since JSON has no form for
    // infinity.
    EXPECT_THROW(place.toJSON(), JSONEncodingError);
}

TEST(Place, StrictReadingReportsEveryProblem)
{
    struct Case {
        const char* what;
        std::string json;
        JSONDecodingError::Kind kind;
        const char* path;
    };
    const std::string id = R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F")";
    // A non-object reports an empty path, meaning the root. An identifier without hyphens has the
    // right JSON type but is not UUID text, so it is dataCorrupted; a null name is a type
    // mismatch, not a missing key.
    const std::vector<Case> cases {
        { "not an object", R"(["Bandung"])", JSONDecodingError::typeMismatch, "" },
        { "missing id", R"({"name":"B","latitude":1,"longitude":2,"timeZoneID":"UTC"})",
          JSONDecodingError::keyNotFound, "id" },
        { "missing name", "{" + id + R"(,"latitude":1,"longitude":2,"timeZoneID":"UTC"})",
          JSONDecodingError::keyNotFound, "name" },
        { "missing latitude", "{" + id + R"(,"name":"B","longitude":2,"timeZoneID":"UTC"})",
          JSONDecodingError::keyNotFound, "latitude" },
        { "missing longitude", "{" + id + R"(,"name":"B","latitude":1,"timeZoneID":"UTC"})",
          JSONDecodingError::keyNotFound, "longitude" },
        { "missing zone", "{" + id + R"(,"name":"B","latitude":1,"longitude":2})",
          JSONDecodingError::keyNotFound, "timeZoneID" },
        { "id not a UUID", R"({"id":"E621E1F8C36C495A93FC0C247A3E6E5F","name":"B","latitude":1,"longitude":2,"timeZoneID":"UTC"})",
          JSONDecodingError::dataCorrupted, "id" },
        { "id a number", R"({"id":7,"name":"B","latitude":1,"longitude":2,"timeZoneID":"UTC"})",
          JSONDecodingError::typeMismatch, "id" },
        { "name null", "{" + id + R"(,"name":null,"latitude":1,"longitude":2,"timeZoneID":"UTC"})",
          JSONDecodingError::typeMismatch, "name" },
        { "latitude a string", "{" + id + R"(,"name":"B","latitude":"1","longitude":2,"timeZoneID":"UTC"})",
          JSONDecodingError::typeMismatch, "latitude" },
        { "longitude a boolean", "{" + id + R"(,"name":"B","latitude":1,"longitude":true,"timeZoneID":"UTC"})",
          JSONDecodingError::typeMismatch, "longitude" },
        { "zone a number", "{" + id + R"(,"name":"B","latitude":1,"longitude":2,"timeZoneID":0})",
          JSONDecodingError::typeMismatch, "timeZoneID" },
    };
    for (const Case& c : cases) {
        try {
            Place::fromJSON(JSON::parse(c.json));
            ADD_FAILURE() << c.what << ": read without error";
        } catch (const JSONDecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.what << ": " << error.what();
            EXPECT_EQ(error.codingPath(), c.path) << c.what;
        }
    }
}

// Reading does not validate: an unknown zone or an out-of-range latitude reads as written.
TEST(Place, ReadingDoesNotValidate)
{
    const Place place = Place::fromJSON(JSON::parse(
        R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":" ","latitude":95,"longitude":2,"timeZoneID":"Mars/Olympus"})"));
    EXPECT_EQ(place.latitude, 95.0);
    // A blank name and latitude 95 both fail validation, yet reading kept them, so isValid must
    // run after fromJSON.
    EXPECT_FALSE(place.isValid());
}

TEST(UUID, TextForms)
{
    const auto uuid = UUID::fromString("00000000-0000-4000-8000-00000043474b");
    ASSERT_TRUE(uuid);
    // uuidString writes upper-case hex, and the all-zero default is still written in full.
    EXPECT_EQ(uuid->uuidString(), "00000000-0000-4000-8000-00000043474B");
    EXPECT_EQ(UUID().uuidString(), "00000000-0000-0000-0000-000000000000");
    // Only the bare 36-character hyphenated form parses: a shorter or longer text, a space in
    // place of a hyphen, a non-hex digit and braces all fail.
    for (const char* bad : { "", "00000000-0000-4000-8000-00000043474", "00000000-0000-4000-8000-00000043474B0",
                             "00000000 0000-4000-8000-00000043474B", "0000000g-0000-4000-8000-00000043474B",
                             "{00000000-0000-4000-8000-00000043474B}" }) {
        EXPECT_FALSE(UUID::fromString(bad)) << bad;
    }
    // Thirty-six characters whose last one is NUL must fail, so the parser checks every byte and
    // does not stop at the terminator.
    EXPECT_FALSE(UUID::fromString(std::string_view("00000000-0000-4000-8000-00000043474\0", 36)));
    EXPECT_NE(UUID::random(), UUID::random());
}
