// The flight records: airport places, plan helpers, event identifiers, phases, errors and the JSON
// forms that the stored flight and the widget record are made of.

#include "PrayerCore/Flight/FlightAirport.hpp"
#include "PrayerCore/Flight/FlightClock.hpp"
#include "PrayerCore/Flight/FlightError.hpp"
#include "PrayerCore/Flight/FlightEstimate.hpp"
#include "PrayerCore/Flight/FlightLightPhase.hpp"
#include "PrayerCore/Flight/FlightPhase.hpp"
#include "PrayerCore/Flight/FlightPlan.hpp"
#include "PrayerCore/Flight/SavedFlight.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

using namespace PrayerCore;

namespace {

// Fixed so that the JSON dumps below are byte-for-byte predictable.
const UUID planID = *UUID::fromString("0F8E1D2C-3B4A-4596-8877-665544332211");

FlightAirport cgk()
{
    return {"CGK", "Soekarno-Hatta International Airport", "Jakarta", "Indonesia", -6.12557, 106.6559, "Asia/Jakarta"};
}

FlightAirport jed()
{
    return {"JED", "King Abdulaziz International Airport", "Jeddah", "Saudi Arabia", 21.679564, 39.156536, "Asia/Riyadh"};
}

// Every option differs from the defaults that FlightPlan::fromJSON fills in, so a round trip that
// dropped a field would show. The dates count from Heliq's reference date, and the JSON below
// stores that same number.
FlightPlan plan()
{
    return {planID,
            cgk(),
            jed(),
            Heliq::Date::sinceReferenceDate(771724800.5),
            Heliq::Date::sinceReferenceDate(771724800.5 + 9 * 3600),
            CalculationProfile::ummAlQura,
            AsrConvention::hanafi,
            19.5,
            17.25,
            false,
            HijriMethod::civil};
}

FlightEstimate estimateWithEvents()
{
    FlightEstimate estimate;
    estimate.plan = plan();
    estimate.distanceKM = 7971.4;
    // The events are placed for the nextPrayer test. Sunrise comes first, Dhuhr and Asr share one
    // instant, and Maghrib is last at two hours.
    const Heliq::Date start = estimate.plan.departure;
    estimate.events = {
        {Prayer::sunrise, start + 600, -5.0, 100.0, 295.1},
        {Prayer::dhuhr, start + 3600, -2.0, 90.0, 293.2},
        {Prayer::asr, start + 3600, -2.0, 90.0, 293.2},
        {Prayer::maghrib, start + 7200, 1.0, 80.0, 291.0},
    };
    // The route's two points are the plan's departure and arrival.
    estimate.route = {
        {start, -6.12557, 106.6559, -3.5, FlightLightPhase::twilight},
        {estimate.plan.arrival, 21.679564, 39.156536, 12.25, FlightLightPhase::day},
    };
    return estimate;
}

// The message of the decoding error a reader throws, for checking that it names the key.
template <typename Read>
std::string decodingErrorPath(Read read)
{
    try {
        read();
    } catch (const JSONDecodingError& error) {
        // Returns the coding path, such as "plan.departure" or "route[1].lightPhase". A read that
        // succeeds yields a text no case expects, so it fails the comparison.
        return error.codingPath();
    }
    return "(read without error)";
}

} // namespace

TEST(FlightAirport, PlaceHasAFixedIdentifierFromTheCode)
{
    const Place place = cgk().place();
    EXPECT_EQ(place.id.uuidString(), "00000000-0000-4000-8000-00000043474B");
    EXPECT_EQ(place.name, "CGK · Soekarno-Hatta International Airport");
    EXPECT_EQ(place.latitude, -6.12557);
    EXPECT_EQ(place.longitude, 106.6559);
    EXPECT_EQ(place.timeZoneID, "Asia/Jakarta");
    // The place identifier is derived from the code alone, so two separate calls compare equal.
    EXPECT_EQ(cgk().place(), cgk().place());

    // Shorter codes are padded with zero bytes, longer ones cut after three bytes.
    FlightAirport odd = cgk();
    odd.code = "AB";
    EXPECT_EQ(odd.place().id.uuidString(), "00000000-0000-4000-8000-000000414200");
    // The code is cut by bytes, not by characters. "ÄBC" keeps only "Ä" and "B", and "C" falls
    // past the three-byte limit.
    odd.code = "ÄBC";  // two bytes for the first letter
    EXPECT_EQ(odd.place().id.uuidString(), "00000000-0000-4000-8000-000000C38442");
    EXPECT_EQ(cgk().id(), "CGK");
}

TEST(FlightAirport, Validity)
{
    struct Case {
        const char* what;
        void (*change)(FlightAirport&);
        bool valid;
    };
    // A code must be exactly three upper-case ASCII letters. Longitude -180 counts as in range,
    // and NaN coordinates are refused.
    const std::vector<Case> cases {
        {"as listed", [](FlightAirport&) {}, true},
        {"lower-case code", [](FlightAirport& a) { a.code = "cgk"; }, false},
        {"four letters", [](FlightAirport& a) { a.code = "CGKK"; }, false},
        {"two letters", [](FlightAirport& a) { a.code = "CG"; }, false},
        {"digit in code", [](FlightAirport& a) { a.code = "CG1"; }, false},
        {"trailing line break", [](FlightAirport& a) { a.code = "CGK\n"; }, false},
        {"latitude 91", [](FlightAirport& a) { a.latitude = 91; }, false},
        {"longitude -180", [](FlightAirport& a) { a.longitude = -180; }, true},
        {"NaN longitude", [](FlightAirport& a) { a.longitude = std::numeric_limits<double>::quiet_NaN(); }, false},
        {"unknown zone", [](FlightAirport& a) { a.timeZoneID = "Mars/Olympus"; }, false},
        // The place name always starts with the code, so an empty airport name is no problem.
        {"empty name", [](FlightAirport& a) { a.name = ""; }, true},
    };
    for (const Case& c : cases) {
        FlightAirport airport = cgk();
        c.change(airport);
        EXPECT_EQ(airport.isValid(), c.valid) << c.what;
    }
}

TEST(FlightPlan, RouteNameAndDuration)
{
    FlightPlan p = plan();
    EXPECT_EQ(p.routeName(), "CGK → JED");
    EXPECT_EQ(p.duration(), 9 * 3600.0);
    std::swap(p.departure, p.arrival);
    // The duration is just arrival minus departure, with no validation, so a swapped plan gives a
    // negative value.
    EXPECT_EQ(p.duration(), -9 * 3600.0);
}

TEST(FlightPlan, CalculationPreferencesTakeTheMethodAndDropAdjustments)
{
    AppPreferences base;
    base.adjustments = {{"fajr", 5}, {"isha", -3}};
    base.highLatitude = HighLatitudeRule::seventhOfNight;
    base.hijriAdjustment = -1;
    base.use24Hour = false;
    base.language = AppLanguage::indonesian();
    base.imsakEnabled = true;

    // The plan's own method fields replace the base's. The base's prayer adjustments are cleared
    // so they never shift flight times.
    const AppPreferences result = plan().calculationPreferences(base);
    EXPECT_TRUE(result.adjustments.empty());
    EXPECT_EQ(result.profile, CalculationProfile::ummAlQura);
    EXPECT_EQ(result.asr, AsrConvention::hanafi);
    EXPECT_EQ(result.fajrAngle, 19.5);
    EXPECT_EQ(result.ishaAngle, 17.25);
    EXPECT_FALSE(result.ramadanIshaExtension);
    EXPECT_EQ(result.hijriMethod, HijriMethod::civil);

    // Everything else is the base's.
    AppPreferences expected = base;
    // Copying the six replaced fields into the base, and clearing its adjustments, should
    // reproduce `result`. This proves nothing else changed.
    expected.profile = result.profile;
    expected.asr = result.asr;
    expected.fajrAngle = result.fajrAngle;
    expected.ishaAngle = result.ishaAngle;
    expected.ramadanIshaExtension = result.ramadanIshaExtension;
    expected.hijriMethod = result.hijriMethod;
    expected.adjustments.clear();
    EXPECT_EQ(result, expected);
}

TEST(FlightPrayerEvent, IdentifierIsTheShortestExactDecimalWithAFraction)
{
    struct Case {
        Prayer prayer;
        double since1970;
        const char* id;
    };
    // The identifier is the prayer's raw value, a dot, and the Unix seconds in their shortest
    // exact decimal. A whole number always gets ".0", and negative instants keep their sign.
    const std::vector<Case> cases {
        {Prayer::fajr, 30.0, "fajr.30.0"},
        {Prayer::asr, 30.5, "asr.30.5"},
        {Prayer::isha, 0.0, "isha.0.0"},
        {Prayer::maghrib, 1750000020.0, "maghrib.1750000020.0"},
        {Prayer::dhuhr, -2208988800.0, "dhuhr.-2208988800.0"},
        {Prayer::sunrise, 1750000020.125, "sunrise.1750000020.125"},
        {Prayer::fajr, 4133980799.25, "fajr.4133980799.25"},
    };
    for (const Case& c : cases) {
        const FlightPrayerEvent event {c.prayer, Heliq::Date::since1970(c.since1970), 0, 0, 0};
        EXPECT_EQ(event.id(), c.id);
    }
    // An instant that is not a whole number of milliseconds keeps all the digits it needs.
    const FlightPrayerEvent precise {Prayer::asr, Heliq::Date::since1970(1750000020.0) + 1.0 / 3.0, 0, 0, 0};
    // Skips "asr." so the remainder parses back to exactly the same double. The shortest form
    // loses no precision.
    const std::string text = precise.id().substr(4);
    EXPECT_EQ(std::stod(text), precise.date.secondsSince1970());
}

TEST(FlightEstimate, PhaseSplitsAtDepartureAndArrival)
{
    const FlightEstimate estimate = estimateWithEvents();
    const Heliq::Date departure = estimate.plan.departure;
    const Heliq::Date arrival = estimate.plan.arrival;
    EXPECT_EQ(estimate.phase(departure - 0.001), FlightPhase::beforeDeparture);
    EXPECT_EQ(estimate.phase(departure), FlightPhase::airborne);
    EXPECT_EQ(estimate.phase(arrival - 0.001), FlightPhase::airborne);
    EXPECT_EQ(estimate.phase(arrival), FlightPhase::arrived);
}

TEST(FlightEstimate, NextPrayerSkipsSunriseAndIsStrictlyLater)
{
    const FlightEstimate estimate = estimateWithEvents();
    const Heliq::Date departure = estimate.plan.departure;
    // Sunrise comes first in the list but is never a next prayer.
    EXPECT_EQ(estimate.nextPrayer(departure)->prayer, Prayer::dhuhr);
    // Exactly at an event's instant that event is over; list order decides between equal instants.
    EXPECT_EQ(estimate.nextPrayer(departure + 3599)->prayer, Prayer::dhuhr);
    // At 3600 s both Dhuhr and Asr count as over, so the next prayer jumps to Maghrib. At 7200 s
    // Maghrib itself is over, and nothing follows it.
    EXPECT_EQ(estimate.nextPrayer(departure + 3600)->prayer, Prayer::maghrib);
    EXPECT_FALSE(estimate.nextPrayer(departure + 7200).has_value());
    // An estimate with no events has no next prayer.
    EXPECT_FALSE(FlightEstimate().nextPrayer(departure).has_value());
}

TEST(FlightError, DescriptionsAndIdentity)
{
    EXPECT_EQ(FlightError(FlightError::invalidPlan).errorDescription(),
              "Choose valid airports and a flight duration between 15 minutes and 24 hours.");
    EXPECT_EQ(FlightError(FlightError::ambiguousRoute).errorDescription(),
              "This route needs waypoints because the airports are nearly antipodal.");
    EXPECT_EQ(FlightError(FlightError::invalidLocalTime).errorDescription(),
              "This local date or time is invalid. Check the airport time zone and daylight-saving transition.");
    EXPECT_STREQ(FlightError(FlightError::ambiguousRoute).what(),
                 "This route needs waypoints because the airports are nearly antipodal.");
    EXPECT_EQ(FlightError(FlightError::invalidPlan), FlightError(FlightError::invalidPlan));
    EXPECT_NE(FlightError(FlightError::invalidPlan), FlightError(FlightError::invalidLocalTime));
    // Equality and hashing go by the case alone, so the two invalidPlan errors collapse into one
    // set entry.
    const std::unordered_set<FlightError> set {FlightError(FlightError::invalidPlan), FlightError(FlightError::invalidPlan),
                                               FlightError(FlightError::ambiguousRoute)};
    EXPECT_EQ(set.size(), 2u);
}

TEST(FlightEnumerations, RawValuesAndCases)
{
    EXPECT_EQ(allCases<FlightPhase>(),
              (std::vector {FlightPhase::beforeDeparture, FlightPhase::airborne, FlightPhase::arrived}));
    EXPECT_EQ(rawValue(FlightPhase::beforeDeparture), "beforeDeparture");
    EXPECT_EQ(fromRawValue<FlightPhase>("arrived"), FlightPhase::arrived);
    EXPECT_EQ(allCases<FlightLightPhase>(),
              (std::vector {FlightLightPhase::day, FlightLightPhase::twilight, FlightLightPhase::night}));
    // Raw values are matched case-sensitively, so "Night" is not "night".
    EXPECT_EQ(fromRawValue<FlightLightPhase>("Night"), std::nullopt);

    EXPECT_EQ(allCases<FlightClock>(), (std::vector {FlightClock::utc, FlightClock::departure, FlightClock::arrival}));
    EXPECT_EQ(rawValue(FlightClock::departure), "Departure time");
    EXPECT_EQ(fromRawValue<FlightClock>("UTC"), FlightClock::utc);
    EXPECT_EQ(fromRawValue<FlightClock>("Arrival time"), FlightClock::arrival);
    // FlightClock's raw values are its display labels, such as "UTC" and "Arrival time". The
    // lower-case or shortened forms are refused.
    EXPECT_EQ(fromRawValue<FlightClock>("utc"), std::nullopt);
    EXPECT_EQ(fromRawValue<FlightClock>("arrival"), std::nullopt);
}

TEST(FlightJSON, SavedFlightIsWrittenInFieldOrderAndReadsBack)
{
    const SavedFlight flight {plan(), true};
    const JSON json = flight.toJSON();
    // Keys follow the field order of the structs. Dates are written as seconds since the reference
    // date, with their fraction.
    EXPECT_EQ(json.dump(),
              R"({"plan":{"id":"0F8E1D2C-3B4A-4596-8877-665544332211",)"
              R"("departureAirport":{"code":"CGK","name":"Soekarno-Hatta International Airport","city":"Jakarta",)"
              R"("country":"Indonesia","latitude":-6.12557,"longitude":106.6559,"timeZoneID":"Asia/Jakarta"},)"
              R"("arrivalAirport":{"code":"JED","name":"King Abdulaziz International Airport","city":"Jeddah",)"
              R"("country":"Saudi Arabia","latitude":21.679564,"longitude":39.156536,"timeZoneID":"Asia/Riyadh"},)"
              R"("departure":771724800.5,"arrival":771757200.5,"profile":"ummAlQura","asr":"hanafi",)"
              R"("fajrAngle":19.5,"ishaAngle":17.25,"ramadanIshaExtension":false,"hijriMethod":"civil"},"isActive":true})");
    EXPECT_EQ(SavedFlight::fromJSON(JSON::parse(json.dump())), flight);
}

TEST(FlightJSON, EstimateRoundTripsAndKeepsItsKeyOrder)
{
    const FlightEstimate estimate = estimateWithEvents();
    const JSON json = estimate.toJSON();
    std::vector<std::string> keys;
    for (const auto& item : json.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string> {"plan", "distanceKM", "events", "route"}));
    EXPECT_EQ(json["events"][0].dump(),
              R"({"prayer":"sunrise","date":771725400.5,"latitude":-5.0,"longitude":100.0,"qiblaBearing":295.1})");
    EXPECT_EQ(json["route"][0].dump(),
              R"({"date":771724800.5,"latitude":-6.12557,"longitude":106.6559,"solarAltitude":-3.5,"lightPhase":"twilight"})");
    EXPECT_EQ(FlightEstimate::fromJSON(JSON::parse(json.dump())), estimate);
    // Keys in another order and keys nobody knows are fine.
    JSON shuffled = JSON::object();
    // The extra key is ignored, and reading does not depend on the order of the keys.
    shuffled["extra"] = 1;
    shuffled["route"] = json["route"];
    shuffled["events"] = json["events"];
    shuffled["distanceKM"] = json["distanceKM"];
    shuffled["plan"] = json["plan"];
    EXPECT_EQ(FlightEstimate::fromJSON(shuffled), estimate);
}

TEST(FlightJSON, TolerantPlanKeysReadAsDefaultsWhenMissingOrNull)
{
    JSON json = plan().toJSON();
    // These four plan keys are optional. Missing, they default to 20, 18, true and ummAlQura. The
    // remaining keys stay required, as the malformed-record cases show.
    for (const char* key : {"fajrAngle", "ishaAngle", "ramadanIshaExtension", "hijriMethod"}) {
        json.erase(key);
    }
    FlightPlan read = FlightPlan::fromJSON(json);
    EXPECT_EQ(read.fajrAngle, 20);
    EXPECT_EQ(read.ishaAngle, 18);
    EXPECT_TRUE(read.ramadanIshaExtension);
    EXPECT_EQ(read.hijriMethod, HijriMethod::ummAlQura);
    FlightPlan expected = plan();
    expected.fajrAngle = 20;
    expected.ishaAngle = 18;
    expected.ramadanIshaExtension = true;
    expected.hijriMethod = HijriMethod::ummAlQura;
    EXPECT_EQ(read, expected);

    for (const char* key : {"fajrAngle", "ishaAngle", "ramadanIshaExtension", "hijriMethod"}) {
        // A JSON null is treated the same as a missing key for these four.
        json[key] = nullptr;
    }
    EXPECT_EQ(FlightPlan::fromJSON(json), expected);
}

TEST(FlightJSON, ReadingDoesNotValidateThePlan)
{
    FlightPlan odd = plan();
    odd.departureAirport.code = "xx";
    odd.arrivalAirport.latitude = 123;
    std::swap(odd.departure, odd.arrival);
    odd.fajrAngle = 0.5;
    odd.ishaAngle = -4;
    // Reading checks only types and known values. An invalid code, out-of-range latitude, swapped
    // dates or illegal angles all round-trip unchanged.
    EXPECT_EQ(FlightPlan::fromJSON(odd.toJSON()), odd);
}

TEST(FlightJSON, MalformedRecordsFailAndNameTheKey)
{
    const JSON saved = SavedFlight {plan(), false}.toJSON();
    const JSON estimate = estimateWithEvents().toJSON();
    struct Case {
        const char* what;
        JSON json;
        bool isEstimate;
        const char* path;
    };
    // The JSON is taken by value, so each case edits its own copy of `saved` or `estimate`.
    auto change = [](JSON json, auto edit) {
        edit(json);
        return json;
    };
    // Paths join keys with dots and give array positions in brackets. A wrong type reports the key
    // that holds it, not the key inside it.
    const std::vector<Case> cases {
        {"missing isActive", change(saved, [](JSON& j) { j.erase("isActive"); }), false, "isActive"},
        {"isActive as text", change(saved, [](JSON& j) { j["isActive"] = "true"; }), false, "isActive"},
        {"missing plan", change(saved, [](JSON& j) { j.erase("plan"); }), false, "plan"},
        {"departure as text", change(saved, [](JSON& j) { j["plan"]["departure"] = "2025-06-15"; }), false,
         "plan.departure"},
        {"missing arrival", change(saved, [](JSON& j) { j["plan"].erase("arrival"); }), false, "plan.arrival"},
        {"id not a UUID", change(saved, [](JSON& j) { j["plan"]["id"] = "CGK-JED"; }), false, "plan.id"},
        {"unknown profile", change(saved, [](JSON& j) { j["plan"]["profile"] = "Kemenag"; }), false, "plan.profile"},
        {"unknown Hijri method", change(saved, [](JSON& j) { j["plan"]["hijriMethod"] = "lunar"; }), false,
         "plan.hijriMethod"},
        {"Fajr angle as text", change(saved, [](JSON& j) { j["plan"]["fajrAngle"] = "20"; }), false, "plan.fajrAngle"},
        {"extension as number", change(saved, [](JSON& j) { j["plan"]["ramadanIshaExtension"] = 1; }), false,
         "plan.ramadanIshaExtension"},
        {"airport without country", change(saved, [](JSON& j) { j["plan"]["arrivalAirport"].erase("country"); }),
         false, "plan.arrivalAirport.country"},
        {"airport latitude as text", change(saved, [](JSON& j) { j["plan"]["departureAirport"]["latitude"] = "-6.1"; }),
         false, "plan.departureAirport.latitude"},
        {"plan as array", change(saved, [](JSON& j) { j["plan"] = JSON::array(); }), false, "plan"},
        {"route point without lightPhase", change(estimate, [](JSON& j) { j["route"][1].erase("lightPhase"); }), true,
         "route[1].lightPhase"},
        {"unknown light phase", change(estimate, [](JSON& j) { j["route"][0]["lightPhase"] = "dusk"; }), true,
         "route[0].lightPhase"},
        {"event with unknown prayer", change(estimate, [](JSON& j) { j["events"][2]["prayer"] = "Asr"; }), true,
         "events[2].prayer"},
        {"event without qibla", change(estimate, [](JSON& j) { j["events"][0].erase("qiblaBearing"); }), true,
         "events[0].qiblaBearing"},
        {"events as object", change(estimate, [](JSON& j) { j["events"] = JSON::object(); }), true, "events"},
        {"distance null", change(estimate, [](JSON& j) { j["distanceKM"] = nullptr; }), true, "distanceKM"},
        {"estimate plan missing key", change(estimate, [](JSON& j) { j["plan"].erase("asr"); }), true, "plan.asr"},
    };
    for (const Case& c : cases) {
        const std::string path = c.isEstimate ? decodingErrorPath([&] { FlightEstimate::fromJSON(c.json); })
                                              : decodingErrorPath([&] { SavedFlight::fromJSON(c.json); });
        EXPECT_EQ(path, c.path) << c.what;
    }
    // A top-level value that is not an object fails to decode as well.
    EXPECT_THROW(SavedFlight::fromJSON(JSON("flight")), JSONDecodingError);
}

TEST(FlightJSON, NumbersJSONCannotHoldAreRefusedWhenWriting)
{
    FlightEstimate estimate = estimateWithEvents();
    // A NaN altitude has no JSON number form, so encoding throws rather than writing null or text.
    estimate.route[1].solarAltitude = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(estimate.toJSON(), JSONEncodingError);
    SavedFlight flight {plan(), true};
    // An infinite date is refused in the same way when a SavedFlight is encoded.
    flight.plan.arrival = Heliq::Date::sinceReferenceDate(std::numeric_limits<double>::infinity());
    EXPECT_THROW(flight.toJSON(), JSONEncodingError);
}
