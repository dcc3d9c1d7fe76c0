// The widget record: its JSON form and which place and preferences hold on the ground at an instant.

#include "PrayerCore/Sharing/WidgetContext.hpp"

#include "PrayerCore/Flight/FlightPrayerEngine.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace PrayerCore;
using Heliq::Date;

namespace {

const UUID placeID = *UUID::fromString("6F1C2D3E-4A5B-4C6D-8E7F-8091A2B3C4D5");
const Place bandung {placeID, "Bandung", -6.9175, 107.6191, "Asia/Jakarta"};

FlightAirport cgk()
{
    // The fields run code, name, city, country, latitude, longitude and time zone; the ground
    // tests compare against this airport's place() as the home place before the flight ends,
    // though Bandung is a different spot in the same zone.
    return {"CGK", "Soekarno-Hatta International Airport", "Jakarta", "Indonesia", -6.12557, 106.6559, "Asia/Jakarta"};
}

FlightAirport jed()
{
    // Jeddah is the arrival airport, so its place() is what groundPlace must return from the
    // arrival instant on.
    return {"JED", "King Abdulaziz International Airport", "Jeddah", "Saudi Arabia", 21.679564, 39.156536,
            "Asia/Riyadh"};
}

// CGK 2025-03-01 01:00 UTC to JED 10:30 UTC, under the Umm al-Qura settings.
FlightEstimate flight()
{
    FlightPlan plan;
    plan.id = *UUID::fromString("0F8E1D2C-3B4A-4596-8877-665544332211");
    plan.departureAirport = cgk();
    plan.arrivalAirport = jed();
    plan.departure = Date::since1970(1740790800);
    // Nine and a half hours is 34200 seconds, which puts the landing at 10:30 UTC.
    plan.arrival = plan.departure + 9.5 * 3600;
    // The profile, Asr convention and Hijri method set here are the three values the ground tests
    // expect to find in groundPreferences after landing.
    plan.profile = CalculationProfile::ummAlQura;
    plan.asr = AsrConvention::hanafi;
    plan.hijriMethod = HijriMethod::civil;
    return FlightPrayerEngine::estimate(plan);
}

AppPreferences userPreferences()
{
    AppPreferences preferences;
    // The three-minute Fajr offset is there so the tests can check that it is dropped after
    // arrival while highLatitude and language carry over.
    preferences.adjustments = {{"fajr", 3}};
    preferences.highLatitude = HighLatitudeRule::seventhOfNight;
    preferences.language = AppLanguage::indonesian();
    return preferences;
}

// The expected key lists are not alphabetical, with flight last, so these checks pass only if JSON
// iteration keeps the order toJSON wrote the keys in.
std::vector<std::string> keysOf(const JSON& json)
{
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it) {
        keys.push_back(it.key());
    }
    return keys;
}

} // namespace

TEST(WidgetContextJSON, KeysInOrderAndFlightOnlyWhenThere)
{
    // The half second checks that fractions of a second survive; std::nullopt must leave the
    // flight key out altogether rather than writing null.
    WidgetContext context {bandung, userPreferences(), Date::sinceReferenceDate(762000000.5), std::nullopt};
    const JSON ground = context.toJSON();
    EXPECT_EQ(keysOf(ground), (std::vector<std::string> {"place", "preferences", "updatedAt"}));
    EXPECT_EQ(ground["updatedAt"], 762000000.5) << "seconds since 2001";
    EXPECT_EQ(ground["place"], bandung.toJSON());
    EXPECT_EQ(ground["preferences"], userPreferences().toJSON());

    // Setting the flight on the same record must add exactly one key, at the end, and leave the
    // other three where they were.
    context.flight = flight();
    const JSON flying = context.toJSON();
    EXPECT_EQ(keysOf(flying), (std::vector<std::string> {"place", "preferences", "updatedAt", "flight"}));

    // The round trip compares every field, the flight included, so fromJSON must rebuild the
    // estimate exactly as estimate() produced it.
    const WidgetContext read = WidgetContext::fromJSON(flying);
    EXPECT_EQ(read.place, bandung);
    EXPECT_EQ(read.preferences, userPreferences());
    EXPECT_EQ(read.updatedAt, context.updatedAt);
    ASSERT_TRUE(read.flight);
    EXPECT_EQ(*read.flight, *context.flight);
}

TEST(WidgetContextJSON, ReadingIsStrictExceptForTheFlight)
{
    const JSON valid = WidgetContext {bandung, userPreferences(), Date(), flight()}.toJSON();

    JSON nullFlight = valid;
    nullFlight["flight"] = nullptr;
    // An explicit null is read the same way as a missing key: no flight.
    EXPECT_FALSE(WidgetContext::fromJSON(nullFlight).flight);
    JSON noFlight = valid;
    noFlight.erase("flight");
    EXPECT_FALSE(WidgetContext::fromJSON(noFlight).flight);

    std::vector<std::pair<const char*, JSON>> broken;
    // Each of the three required keys is removed in turn, and each removal must make the read
    // throw.
    for (const char* key : {"place", "preferences", "updatedAt"}) {
        JSON missing = valid;
        missing.erase(key);
        broken.emplace_back(key, missing);
    }
    JSON textDate = valid;
    textDate["updatedAt"] = "2025-03-01";
    broken.emplace_back("updatedAt as text", textDate);
    JSON badEvent = valid;
    // The flight may be absent, but once it is present it is decoded strictly: one event without
    // its bearing fails the whole record.
    badEvent["flight"]["events"][0].erase("qiblaBearing");
    broken.emplace_back("one flight event incomplete", badEvent);
    JSON flightText = valid;
    flightText["flight"] = "none";
    broken.emplace_back("flight as text", flightText);
    broken.emplace_back("not an object", JSON::array());

    for (const auto& [name, json] : broken) {
        // SCOPED_TRACE labels each failure with the case name, since the loop runs a single
        // EXPECT_THROW for all of them.
        SCOPED_TRACE(name);
        EXPECT_THROW(WidgetContext::fromJSON(json), JSONDecodingError);
    }
}

TEST(WidgetContextGround, ArrivalAirportFromTheArrivalInstantOn)
{
    const FlightEstimate estimate = flight();
    const WidgetContext context {bandung, userPreferences(), Date(), estimate};
    const Date arrival = estimate.plan.arrival;

    // One second before arrival the record's own place and preferences still hold, so the switch
    // happens exactly at the arrival instant.
    EXPECT_EQ(context.groundPlace(arrival - 1), bandung);
    EXPECT_EQ(context.groundPreferences(arrival - 1), userPreferences());
    EXPECT_EQ(context.groundPlace(estimate.plan.departure - 3600), bandung);

    for (const Date at : {arrival, arrival + 86400.0}) {
        EXPECT_EQ(context.groundPlace(at), jed().place());
        // After landing the calculation settings come from the plan, while the user's
        // high-latitude rule and language stay as they were.
        const AppPreferences after = context.groundPreferences(at);
        EXPECT_EQ(after.profile, CalculationProfile::ummAlQura);
        EXPECT_EQ(after.asr, AsrConvention::hanafi);
        EXPECT_EQ(after.hijriMethod, HijriMethod::civil);
        EXPECT_TRUE(after.adjustments.empty()) << "the user's minute offsets belong to their own places";
        EXPECT_EQ(after.highLatitude, HighLatitudeRule::seventhOfNight);
        EXPECT_EQ(after.language, AppLanguage::indonesian());
    }
}

TEST(WidgetContextGround, RecordPlaceWithoutAFlightOrBeforeTheFlightEnds)
{
    const WidgetContext ground {bandung, userPreferences(), Date(), std::nullopt};
    // These instants range from far before the reference date to far after it, and without a
    // flight every one of them gives the record's own place.
    for (const double at : {-1e9, 0.0, 762000000.0, 1e10}) {
        EXPECT_EQ(ground.groundPlace(Date::sinceReferenceDate(at)), bandung);
        EXPECT_EQ(ground.groundPreferences(Date::sinceReferenceDate(at)), userPreferences());
    }

    // A plan whose landing was entered before its take-off: between the two the user is still at home.
    FlightEstimate reversed = flight();
    // After the swap the stored arrival lies 9.5 hours before the stored departure. A minute after
    // that arrival the place is still Bandung, and it is Jeddah at the stored departure, the later
    // of the two instants.
    std::swap(reversed.plan.departure, reversed.plan.arrival);
    const WidgetContext context {bandung, userPreferences(), Date(), reversed};
    EXPECT_EQ(context.groundPlace(reversed.plan.arrival + 60), bandung);
    EXPECT_EQ(context.groundPlace(reversed.plan.departure), jed().place());
}
