/*
 * Tests the JSON form of calculation parameters, coordinates, prayer adjustments and the
 * enumerations. Writing puts members in field order and leaves out absent optionals. Reading
 * accepts any member order, ignores unknown keys and reads null as an absent optional. A malformed
 * record throws JSONDecodingError, whose kind and dotted coding path name the problem. Writing a
 * non-finite double throws JSONEncodingError.
 */
#include "Heliq/JSON/HeliqJSON.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Heliq;

namespace {

// Returns member names in the order the object iterates them. The order tests compare this list
// with the field order.
std::vector<std::string> keys(const JSON& json)
{
    std::vector<std::string> result;
    for (const auto& item : json.items()) {
        result.push_back(item.key());
    }
    return result;
}

// muslimWorldLeague has no Maghrib angle and no high-latitude rule, so both keys are missing from
// the list. Madhab is written as the integer 1 and the other enumerations as their raw strings.
// The dhuhr 1 in methodAdjustments matches the preset row in MethodTable.
TEST(CalculationParametersJSON, WritesFieldsInOrderAndLeavesOutAbsentOptionals)
{
    const JSON json = params(CalculationMethod::muslimWorldLeague);
    EXPECT_EQ(keys(json), (std::vector<std::string>{"method", "fajrAngle", "ishaAngle", "ishaInterval", "madhab",
                                                    "adjustments", "rounding", "shafaq", "methodAdjustments"}));
    EXPECT_EQ(json["method"], "muslimWorldLeague");
    EXPECT_EQ(json["madhab"], 1);
    EXPECT_EQ(json["rounding"], "nearest");
    EXPECT_EQ(json["shafaq"], "general");
    EXPECT_EQ(json["fajrAngle"], 18.0);
    EXPECT_EQ(json["ishaInterval"], 0);
    EXPECT_EQ(json["methodAdjustments"].dump(),
              R"({"fajr":0,"sunrise":0,"dhuhr":1,"asr":0,"maghrib":0,"isha":0})");
    // Decoding the written record must give back an equal record, so writing drops nothing that
    // equality compares.
    EXPECT_EQ(json.get<CalculationParameters>(), params(CalculationMethod::muslimWorldLeague));
}

// The tehran preset already carries a Maghrib angle of 4.5, so setting a rule makes both optionals
// present. maghribAngle lands between fajrAngle and ishaAngle, and highLatitudeRule lands after
// madhab.
TEST(CalculationParametersJSON, PresentOptionalsAreWrittenInTheirPlaceAndReadBack)
{
    CalculationParameters p = params(CalculationMethod::tehran);
    p.highLatitudeRule = HighLatitudeRule::twilightAngle;
    p.madhab = Madhab::hanafi;
    p.adjustments = {1, -2, 3, -4, 5, -60};
    p.shafaq = Shafaq::abyad;
    p.rounding = Rounding::up;
    const JSON json = p;
    EXPECT_EQ(keys(json), (std::vector<std::string>{"method", "fajrAngle", "maghribAngle", "ishaAngle",
                                                    "ishaInterval", "madhab", "highLatitudeRule", "adjustments",
                                                    "rounding", "shafaq", "methodAdjustments"}));
    EXPECT_EQ(json["maghribAngle"], 4.5);
    EXPECT_EQ(json["highLatitudeRule"], "twilightAngle");
    EXPECT_EQ(json["madhab"], 2);
    // The round trip goes through dump and parse, so the text form alone must carry every field.
    EXPECT_EQ(JSON::parse(json.dump()).get<CalculationParameters>(), p);

    // Floats such as 17.7 keep every bit through the text form.
    EXPECT_EQ(JSON::parse(json.dump())["fajrAngle"].get<double>(), 17.7);
}

// The members are shuffled, and futureField is an unknown key holding an array. Both optionals are
// null and read as absent. The expected record starts from the moonsightingCommittee preset, whose
// methodAdjustments (dhuhr 5, maghrib 3) and angles already match the document, so only four
// fields need setting.
TEST(CalculationParametersJSON, ReadsMembersInAnyOrderIgnoresUnknownKeysAndAcceptsNullOptionals)
{
    const JSON json = JSON::parse(R"({
        "shafaq": "ahmer", "rounding": "none", "methodAdjustments": {"isha": 0, "maghrib": 3, "asr": 0, "dhuhr": 5,
        "sunrise": 0, "fajr": 0}, "futureField": [1, 2], "adjustments": {"fajr": 2, "sunrise": 0, "dhuhr": 0,
        "asr": 0, "maghrib": 0, "isha": 0}, "highLatitudeRule": null, "maghribAngle": null, "madhab": 2,
        "ishaInterval": 0, "ishaAngle": 18, "fajrAngle": 18, "method": "moonsightingCommittee"})");
    CalculationParameters expected = params(CalculationMethod::moonsightingCommittee);
    expected.shafaq = Shafaq::ahmer;
    expected.rounding = Rounding::none;
    expected.madhab = Madhab::hanafi;
    expected.adjustments.fajr = 2;
    EXPECT_EQ(json.get<CalculationParameters>(), expected);
}

// One row of the strictness table. name becomes the test name. codingPath is the dotted path of
// the member at fault, or empty when the fault sits on the top-level object.
struct BadDocument {
    const char* name;
    const char* change; // JSON merge patch applied to a valid record
    JSONDecodingError::Kind kind;
    const char* codingPath;
};

class CalculationParametersJSONErrors : public testing::TestWithParam<BadDocument> {};

// Each change is an RFC 7396 merge patch applied to the karachi preset, where a null removes the
// member. So {"shafaq": null} deletes shafaq, and the error is keyNotFound with an empty path.
// {"adjustments": {"isha": null}} deletes only isha, and the path names the enclosing
// "adjustments".
TEST_P(CalculationParametersJSONErrors, ReportTheFirstProblemAndProduceNothing)
{
    JSON json = params(CalculationMethod::karachi);
    json.merge_patch(JSON::parse(GetParam().change));
    // Only JSONDecodingError is caught. Any other exception escapes and fails the test, and
    // returning normally reaches FAIL.
    try {
        (void)json.get<CalculationParameters>();
        FAIL() << "decoding should fail";
    } catch (const JSONDecodingError& error) {
        EXPECT_EQ(error.kind(), GetParam().kind) << error.what();
        EXPECT_EQ(error.codingPath(), GetParam().codingPath) << error.what();
    }
}

// The kinds separate a wrong JSON type (text or boolean for a number, an array for an object) from
// a value of the right type that cannot be used. A fractional or over-large interval, madhab 3, or
// an unknown raw string are all dataCorrupted. The unsigned interval value lies beyond int64, the
// type of ishaInterval.
INSTANTIATE_TEST_SUITE_P(
    Strictness, CalculationParametersJSONErrors,
    testing::Values(BadDocument{"missingShafaq", R"({"shafaq": null})", JSONDecodingError::keyNotFound, ""},
                    BadDocument{"unknownRounding", R"({"rounding": "down"})", JSONDecodingError::dataCorrupted,
                                "rounding"},
                    BadDocument{"unknownMethod", R"({"method": "Karachi"})", JSONDecodingError::dataCorrupted,
                                "method"},
                    BadDocument{"madhabOutOfRange", R"({"madhab": 3})", JSONDecodingError::dataCorrupted, "madhab"},
                    BadDocument{"madhabAsText", R"({"madhab": "shafi"})", JSONDecodingError::typeMismatch,
                                "madhab"},
                    BadDocument{"angleAsText", R"({"fajrAngle": "18"})", JSONDecodingError::typeMismatch,
                                "fajrAngle"},
                    BadDocument{"angleAsBoolean", R"({"ishaAngle": true})", JSONDecodingError::typeMismatch,
                                "ishaAngle"},
                    BadDocument{"fractionalInterval", R"({"ishaInterval": 1.5})", JSONDecodingError::dataCorrupted,
                                "ishaInterval"},
                    BadDocument{"hugeInterval", R"({"ishaInterval": 18446744073709551615})",
                                JSONDecodingError::dataCorrupted, "ishaInterval"},
                    BadDocument{"missingNestedAdjustment", R"({"adjustments": {"isha": null}})",
                                JSONDecodingError::keyNotFound, "adjustments"},
                    BadDocument{"nestedAdjustmentAsText", R"({"methodAdjustments": {"dhuhr": "1"}})",
                                JSONDecodingError::typeMismatch, "methodAdjustments.dhuhr"},
                    BadDocument{"adjustmentsNotAnObject", R"({"adjustments": [0, 0, 0, 0, 0, 0]})",
                                JSONDecodingError::typeMismatch, "adjustments"},
                    BadDocument{"unknownHighLatitudeRule", R"({"highLatitudeRule": "middleOfNight"})",
                                JSONDecodingError::dataCorrupted, "highLatitudeRule"},
                    BadDocument{"maghribAngleAsText", R"({"maghribAngle": "4.5"})", JSONDecodingError::typeMismatch,
                                "maghribAngle"}),
    [](const testing::TestParamInfo<BadDocument>& info) { return std::string(info.param.name); });

// A non-object value throws instead of producing defaults; this holds for a bare null too.
TEST(CalculationParametersJSON, AValueThatIsNotAnObjectFails)
{
    EXPECT_THROW((void)JSON::parse("[]").get<CalculationParameters>(), JSONDecodingError);
    EXPECT_THROW((void)JSON::parse("null").get<Coordinates>(), JSONDecodingError);
}

// 120.0 and 2.0 have no fractional part, so they are read as integers. Compare 1.5 in the
// strictness table, which fails.
TEST(CalculationParametersJSON, IntegralFloatsReadAsIntegers)
{
    JSON json = params(CalculationMethod::ummAlQura);
    json["ishaInterval"] = 120.0;
    json["madhab"] = 2.0;
    const auto p = json.get<CalculationParameters>();
    EXPECT_EQ(p.ishaInterval, 120);
    EXPECT_EQ(p.madhab, Madhab::hanafi);
}

TEST(CalculationParametersJSON, NonFiniteFloatsAreRefusedWhenWriting)
{
    // nlohmann would write null, which reads back as an absent Maghrib angle or fails the record.
    CalculationParameters p = params(CalculationMethod::other);
    p.maghribAngle = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(JSON json = p, JSONEncodingError);
    // Coordinates are checked as well: an infinite latitude refuses to encode.
    EXPECT_THROW(JSON json = (Coordinates{std::numeric_limits<double>::infinity(), 0}), JSONEncodingError);
}

// Latitude is written before longitude, and a record without longitude fails. Adjustments are
// written in prayer order, fajr through isha.
TEST(CoordinatesAndAdjustmentsJSON, RoundTripInFieldOrder)
{
    const JSON coordinates = Coordinates{-6.2088, 106.8456};
    EXPECT_EQ(coordinates.dump(), R"({"latitude":-6.2088,"longitude":106.8456})");
    EXPECT_EQ(coordinates.get<Coordinates>(), (Coordinates{-6.2088, 106.8456}));
    EXPECT_THROW((void)JSON::parse(R"({"latitude": 1})").get<Coordinates>(), JSONDecodingError);

    const JSON adjustments = PrayerAdjustments{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(adjustments.dump(), R"({"fajr":1,"sunrise":2,"dhuhr":3,"asr":4,"maghrib":5,"isha":6})");
    EXPECT_EQ(adjustments.get<PrayerAdjustments>(), (PrayerAdjustments{1, 2, 3, 4, 5, 6}));
}

// On their own, the enumerations use the same raw values as inside a record: Madhab is a number
// and the rest are strings. Decoding is exact, so a trailing space, madhab 0, or a number where
// Shafaq expects a string all throw.
TEST(EnumerationJSON, StandAloneValuesUseTheirRawValues)
{
    EXPECT_EQ(JSON(CalculationMethod::northAmerica).dump(), R"("northAmerica")");
    EXPECT_EQ(JSON(Madhab::hanafi).dump(), "2");
    EXPECT_EQ(JSON(Rounding::up).dump(), R"("up")");
    EXPECT_EQ(JSON(Shafaq::abyad).dump(), R"("abyad")");
    EXPECT_EQ(JSON(HighLatitudeRule::seventhOfTheNight).dump(), R"("seventhOfTheNight")");
    EXPECT_EQ(JSON("qatar").get<CalculationMethod>(), CalculationMethod::qatar);
    EXPECT_EQ(JSON(1).get<Madhab>(), Madhab::shafi);
    EXPECT_THROW((void)JSON("nearest ").get<Rounding>(), JSONDecodingError);
    EXPECT_THROW((void)JSON(0).get<Madhab>(), JSONDecodingError);
    EXPECT_THROW((void)JSON(1).get<Shafaq>(), JSONDecodingError);
}

} // namespace
