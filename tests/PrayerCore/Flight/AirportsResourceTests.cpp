// The shipped airport list is generated data; these checks make sure a regenerated file (or the
// tz database of the machine it runs on) never silently loses airports to the catalogue's filters.

#include "PrayerCore/Records/Place.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Reads and parses the file once, in a function-local static. A missing file or invalid JSON
// (parsed with allow_exceptions false) gives a value that is not an array, so each test fails at
// its is_array check.
const nlohmann::json& airportsFile()
{
    static const nlohmann::json json = [] {
        std::ifstream in(std::string(ORVESSA_SOURCE_DIR) + "/PrayerCore/resources/Airports.json", std::ios::binary);
        if (!in) {
            ADD_FAILURE() << "Airports.json is missing";
            return nlohmann::json();
        }
        return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    }();
    return json;
}

TEST(AirportsResource, IsAnArrayOfSevenKeyObjectsInFixedOrder)
{
    const auto& json = airportsFile();
    ASSERT_TRUE(json.is_array()) << "not a JSON array (or not valid JSON)";
    ASSERT_GT(json.size(), 5000u);

    const std::vector<std::string> keys { "code", "name", "city", "country", "latitude", "longitude", "timeZoneID" };
    for (const auto& element : json) {
        ASSERT_TRUE(element.is_object()) << element.dump();
        // With exactly seven members, each of them one of the listed keys, no element can carry an
        // extra key.
        ASSERT_EQ(element.size(), keys.size()) << element.dump();
        for (const auto& key : keys) {
            ASSERT_TRUE(element.contains(key)) << "missing " << key << " in " << element.dump();
            const bool number = key == "latitude" || key == "longitude";
            ASSERT_TRUE(number ? element[key].is_number() : element[key].is_string()) << key << " in " << element.dump();
        }
    }
}

// Every element must survive the catalogue's filters: a dropped airport is one nobody can pick.
TEST(AirportsResource, EveryAirportHasAValidCodeAndPlace)
{
    const auto& json = airportsFile();
    ASSERT_TRUE(json.is_array());
    // The pattern accepts only the ASCII capitals A to Z, so accented letters fail too.
    const std::regex pattern("^[A-Z]{3}$");
    std::set<std::string> codes;
    std::string previous;
    std::vector<std::string> problems;
    for (const auto& element : json) {
        const auto code = element.at("code").get<std::string>();
        if (!std::regex_search(code, pattern)) {
            problems.push_back(code + ": code is not three capital letters");
        }
        if (!codes.insert(code).second) {
            problems.push_back(code + ": duplicate code");
        }
        // previous starts empty, which sorts before any code. The strict < means a repeated code
        // is also reported as out of order.
        if (!(previous < code)) {
            problems.push_back(code + ": not sorted by code");
        }
        previous = code;

        for (const char* text : { "name", "city", "country" }) {
            // A text counts as blank when it is empty or holds only spaces, tabs, carriage returns
            // and line feeds.
            if (element.at(text).get<std::string>().find_first_not_of(" \t\r\n") == std::string::npos) {
                problems.push_back(code + ": blank " + text);
            }
        }

        PrayerCore::Place place;
        // Builds the place from the element's own values and names it as lookups do, the code and
        // " · " before the airport name.
        place.name = code + " · " + element.at("name").get<std::string>();
        place.latitude = element.at("latitude").get<double>();
        place.longitude = element.at("longitude").get<double>();
        place.timeZoneID = element.at("timeZoneID").get<std::string>();
        if (!place.isValid()) {
            problems.push_back(code + ": not a valid place (" + place.timeZoneID + ", " + std::to_string(place.latitude)
                               + ", " + std::to_string(place.longitude) + ")");
        }
    }
    // Keeps the first twenty problems and a count of the rest, so a broken regeneration gives
    // readable output.
    if (problems.size() > 20) {
        const auto more = problems.size() - 20;
        problems.resize(20);
        problems.push_back("... and " + std::to_string(more) + " more");
    }
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

TEST(AirportsResource, HoldsThePlannersDefaultAirports)
{
    const auto& json = airportsFile();
    ASSERT_TRUE(json.is_array());
    std::map<std::string, nlohmann::json> byCode;
    for (const auto& element : json) {
        // A repeated code keeps its last element here; the other test reports repeats.
        byCode[element.at("code").get<std::string>()] = element;
    }
    struct Expected {
        const char* code;
        const char* city;
        const char* zone;
        double latitude;
        double longitude;
    };
    for (const Expected& expected : { Expected { "CGK", "Jakarta", "Asia/Jakarta", -6.13, 106.66 },
                                      Expected { "JED", "Jeddah", "Asia/Riyadh", 21.68, 39.16 } }) {
        // Checks the code is present before byCode[] is used, because operator[] would insert a
        // null value for a missing key.
        ASSERT_TRUE(byCode.count(expected.code)) << expected.code;
        const auto& airport = byCode[expected.code];
        EXPECT_EQ(airport.at("city"), expected.city);
        EXPECT_EQ(airport.at("timeZoneID"), expected.zone);
        // The coordinates must be within 0.05 degrees of the expected values.
        EXPECT_NEAR(airport.at("latitude").get<double>(), expected.latitude, 0.05);
        EXPECT_NEAR(airport.at("longitude").get<double>(), expected.longitude, 0.05);
    }
}

} // namespace
