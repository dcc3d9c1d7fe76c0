/*
 * Checks AppPreferences as a whole: its default values, the ranges isValid accepts, field-by-field
 * equality, and its JSON form. A helper moves every field off its default, so a round trip or an
 * equality check would notice a field that is dropped or swapped. The JSON tests require a fixed
 * key order on write and strict, typed reading that reports the error kind and coding path.
 * Reading tolerates only a missing or null manualPlace and unknown keys, and it does not validate,
 * so isValid stays a separate step after fromJSON.
 */
#include "PrayerCore/Records/AppPreferences.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace PrayerCore;

namespace {

// Uses a fixed identifier so two calls compare equal, which the round-trip and equality checks
// rely on.
Place bandung()
{
    // The dereference relies on this literal parsing, since UUID::fromString gives an empty result
    // for malformed text, as the UUID test in the Place tests shows.
    return Place { *UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), "Bandung", -6.9175, 107.6191,
                   "Asia/Jakarta" };
}

// Preferences that differ from the defaults in every field.
AppPreferences everyFieldChanged()
{
    AppPreferences p;
    p.profile = CalculationProfile::custom;
    p.asr = AsrConvention::hanafi;
    p.highLatitude = HighLatitudeRule::twilightAngle;
    p.fajrAngle = 19.5;
    p.ishaAngle = 17.5;
    // Two keys with opposite signs keep the map non-empty and carry a negative offset through
    // writing and reading.
    p.adjustments = { { "fajr", 2 }, { "isha", -3 } };
    p.hijriMethod = HijriMethod::civil;
    // -1 lies inside the range the Validity cases accept (-2 passes, -3 and 3 fail), so this
    // helper still passes isValid.
    p.hijriAdjustment = -1;
    p.language = AppLanguage::indonesian();
    p.use24Hour = false;
    p.automaticLocation = false;
    p.manualPlace = bandung();
    // Two saved places, the second in another zone, make the array contents and order part of the
    // round trip.
    p.savedPlaces = { bandung(), Place { *UUID::fromString("00000000-0000-4000-8000-000000000001"), "Makkah", 21.4225, 39.8262, "Asia/Riyadh" } };
    p.notificationsEnabled = true;
    // Isha comes before fajr, unlike the default order; such a list is still valid, but the
    // equality test shows that order counts.
    p.notifiedPrayers = { Prayer::isha, Prayer::fajr };
    // 0 is the lowest advanceMinutes that passes validation, so the boundary value also goes
    // through JSON.
    p.advanceMinutes = 0;
    p.notificationSound = false;
    p.imsakEnabled = true;
    p.imsakMinutes = 15;
    p.ramadanIshaExtension = false;
    return p;
}

} // namespace

TEST(AppPreferences, Defaults)
{
    const AppPreferences p;
    EXPECT_EQ(p.profile, CalculationProfile::kemenag);
    EXPECT_EQ(p.asr, AsrConvention::standard);
    EXPECT_EQ(p.highLatitude, HighLatitudeRule::middleOfNight);
    EXPECT_EQ(p.fajrAngle, 20);
    EXPECT_EQ(p.ishaAngle, 18);
    EXPECT_TRUE(p.adjustments.empty());
    EXPECT_EQ(p.hijriMethod, HijriMethod::ummAlQura);
    EXPECT_EQ(p.hijriAdjustment, 0);
    EXPECT_EQ(p.language, AppLanguage::english());
    EXPECT_TRUE(p.use24Hour);
    EXPECT_TRUE(p.automaticLocation);
    // Tested as a boolean, so by default no manual place is set and nothing is written for it.
    EXPECT_FALSE(p.manualPlace);
    EXPECT_TRUE(p.savedPlaces.empty());
    EXPECT_FALSE(p.notificationsEnabled);
    EXPECT_EQ(p.notifiedPrayers, obligatoryPrayers());
    EXPECT_EQ(p.advanceMinutes, 10);
    EXPECT_TRUE(p.notificationSound);
    EXPECT_FALSE(p.imsakEnabled);
    EXPECT_EQ(p.imsakMinutes, 10);
    EXPECT_TRUE(p.ramadanIshaExtension);
    // Both starting points must be valid, or the later tests that change one field of them would
    // mix two failures.
    EXPECT_TRUE(p.isValid());
    EXPECT_TRUE(everyFieldChanged().isValid());
}

// Each case starts from fresh defaults and changes one field, so a failure points at that field
// alone. Pairs such as 0.5/1 and 30/31 pin the inclusive fajr range 1 to 30.
TEST(AppPreferences, Validity)
{
    struct Case {
        const char* what;
        std::function<void(AppPreferences&)> change;
        bool valid;
    };
    // Every ordered comparison with NaN is false, so these cases check that NaN and infinity still
    // fail the angle range check.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Place invalidPlace = bandung();
    // Only the zone is broken, so this place makes preferences invalid only through the place
    // check.
    invalidPlace.timeZoneID = "Mars/Olympus";
    // Adjustment keys must be lowercase raw values of Prayer: "sunrise" at -60 passes, while
    // "Dhuhr", "imsak" and ±61 fail. Notified prayers must be distinct and may not include
    // sunrise, but they may be empty or out of order. Any language code passes.
    const std::vector<Case> cases {
        { "fajr angle 0.5", [](auto& p) { p.fajrAngle = 0.5; }, false },
        { "fajr angle 31", [](auto& p) { p.fajrAngle = 31; }, false },
        { "fajr angle 1", [](auto& p) { p.fajrAngle = 1; }, true },
        { "fajr angle 30", [](auto& p) { p.fajrAngle = 30; }, true },
        { "fajr angle NaN", [&](auto& p) { p.fajrAngle = nan; }, false },
        { "isha angle 30.5", [](auto& p) { p.ishaAngle = 30.5; }, false },
        { "isha angle infinite", [](auto& p) { p.ishaAngle = std::numeric_limits<double>::infinity(); }, false },
        { "hijri adjustment 3", [](auto& p) { p.hijriAdjustment = 3; }, false },
        { "hijri adjustment -2", [](auto& p) { p.hijriAdjustment = -2; }, true },
        { "hijri adjustment -3", [](auto& p) { p.hijriAdjustment = -3; }, false },
        { "advance -1", [](auto& p) { p.advanceMinutes = -1; }, false },
        { "advance 61", [](auto& p) { p.advanceMinutes = 61; }, false },
        { "advance 0", [](auto& p) { p.advanceMinutes = 0; }, true },
        { "advance 60", [](auto& p) { p.advanceMinutes = 60; }, true },
        { "imsak 0", [](auto& p) { p.imsakMinutes = 0; }, false },
        { "imsak 61", [](auto& p) { p.imsakMinutes = 61; }, false },
        { "imsak 1", [](auto& p) { p.imsakMinutes = 1; }, true },
        { "dhuhr +61", [](auto& p) { p.adjustments["dhuhr"] = 61; }, false },
        { "dhuhr -61", [](auto& p) { p.adjustments["dhuhr"] = -61; }, false },
        { "sunrise -60", [](auto& p) { p.adjustments["sunrise"] = -60; }, true },
        { "key Dhuhr", [](auto& p) { p.adjustments["Dhuhr"] = 0; }, false },
        { "key imsak", [](auto& p) { p.adjustments["imsak"] = 0; }, false },
        { "fajr twice", [](auto& p) { p.notifiedPrayers = { Prayer::fajr, Prayer::fajr }; }, false },
        { "sunrise notified", [](auto& p) { p.notifiedPrayers = { Prayer::sunrise }; }, false },
        { "nothing notified", [](auto& p) { p.notifiedPrayers.clear(); }, true },
        { "notified out of order", [](auto& p) { p.notifiedPrayers = { Prayer::isha, Prayer::asr }; }, true },
        { "invalid manual place", [&](auto& p) { p.manualPlace = invalidPlace; }, false },
        { "valid manual place", [](auto& p) { p.manualPlace = bandung(); }, true },
        { "one invalid saved place", [&](auto& p) { p.savedPlaces = { bandung(), invalidPlace }; }, false },
        { "any language code", [](auto& p) { p.language = AppLanguage("xx-unknown"); }, true },
    };
    for (const Case& c : cases) {
        AppPreferences preferences;
        // change takes a reference, so the lambda edits this local copy in place.
        c.change(preferences);
        EXPECT_EQ(preferences.isValid(), c.valid) << c.what;
    }
}

// Equality is exact per field. The five obligatory prayers in another order differ from the
// default, and an adjustment of 0 still differs from an empty map.
TEST(AppPreferences, EqualityComparesEveryField)
{
    EXPECT_EQ(AppPreferences(), AppPreferences());
    EXPECT_EQ(everyFieldChanged(), everyFieldChanged());
    AppPreferences reordered;
    reordered.notifiedPrayers = { Prayer::dhuhr, Prayer::fajr, Prayer::asr, Prayer::maghrib, Prayer::isha };
    EXPECT_NE(reordered, AppPreferences());
    AppPreferences adjusted;
    adjusted.adjustments["asr"] = 0;
    EXPECT_NE(adjusted, AppPreferences());
}

TEST(AppPreferences, JSONOfTheDefaults)
{
    // Compares the exact text, so key order and number forms are fixed: angles are written as
    // floats (20.0), while minutes and the Hijri adjustment are integers. manualPlace is left out
    // when unset rather than written as null.
    EXPECT_EQ(AppPreferences().toJSON().dump(),
              R"({"profile":"kemenag","asr":"standard","highLatitude":"middleOfNight","fajrAngle":20.0,)"
              R"("ishaAngle":18.0,"adjustments":{},"hijriMethod":"ummAlQura","hijriAdjustment":0,"language":"en",)"
              R"("use24Hour":true,"automaticLocation":true,"savedPlaces":[],"notificationsEnabled":false,)"
              R"("notifiedPrayers":["fajr","dhuhr","asr","maghrib","isha"],"advanceMinutes":10,)"
              R"("notificationSound":true,"imsakEnabled":false,"imsakMinutes":10,"ramadanIshaExtension":true})");
    // Parsing the dumped text, not reusing the JSON object, makes the round trip pass through real
    // text.
    EXPECT_EQ(AppPreferences::fromJSON(JSON::parse(AppPreferences().toJSON().dump())), AppPreferences());
}

TEST(AppPreferences, JSONRoundTripOfEveryField)
{
    const AppPreferences p = everyFieldChanged();
    const JSON json = p.toJSON();
    std::vector<std::string> keys;
    // items() yields keys in stored order, so the object keeps insertion order. When set,
    // manualPlace sits between automaticLocation and savedPlaces.
    for (const auto& item : json.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string> { "profile", "asr", "highLatitude", "fajrAngle", "ishaAngle",
                                                "adjustments", "hijriMethod", "hijriAdjustment", "language",
                                                "use24Hour", "automaticLocation", "manualPlace", "savedPlaces",
                                                "notificationsEnabled", "notifiedPrayers", "advanceMinutes",
                                                "notificationSound", "imsakEnabled", "imsakMinutes",
                                                "ramadanIshaExtension" }));
    EXPECT_EQ(AppPreferences::fromJSON(JSON::parse(json.dump())), p);
}

TEST(AppPreferences, ReadingToleratesOnlyAMissingOrNullManualPlace)
{
    // A null and an erased manualPlace both read as no place, and an extra key is ignored. The
    // strict-reading test shows that every other key is required.
    JSON json = everyFieldChanged().toJSON();
    json["manualPlace"] = nullptr;
    EXPECT_FALSE(AppPreferences::fromJSON(json).manualPlace);
    json.erase("manualPlace");
    EXPECT_FALSE(AppPreferences::fromJSON(json).manualPlace);
    json["unknownKey"] = JSON::array({ 1, 2 });
    EXPECT_NO_THROW(AppPreferences::fromJSON(json));
}

TEST(AppPreferences, ReadingDoesNotValidate)
{
    JSON json = AppPreferences().toJSON();
    json["fajrAngle"] = 99;
    // The capitalised key and 500 minutes break isValid's rules but are still read as written, so
    // callers must validate after fromJSON.
    json["adjustments"] = JSON::object({ { "Imsak", 500 } });
    json["notifiedPrayers"] = JSON::array({ "sunrise", "sunrise" });
    const AppPreferences p = AppPreferences::fromJSON(json);
    EXPECT_EQ(p.fajrAngle, 99);
    EXPECT_EQ(p.adjustments.at("Imsak"), 500);
    EXPECT_FALSE(p.isValid());
}

TEST(AppPreferences, IntegersAcceptWholeFloatsOnly)
{
    JSON json = AppPreferences().toJSON();
    // A whole float such as 15.0 reads as the integer 15. A fraction, the largest 64-bit unsigned
    // value and 1e300 each throw rather than being truncated or wrapped.
    json["advanceMinutes"] = 15.0;
    EXPECT_EQ(AppPreferences::fromJSON(json).advanceMinutes, 15);
    json["advanceMinutes"] = 15.5;
    EXPECT_THROW(AppPreferences::fromJSON(json), JSONDecodingError);
    json["advanceMinutes"] = 18446744073709551615ULL;
    EXPECT_THROW(AppPreferences::fromJSON(json), JSONDecodingError);
    json["advanceMinutes"] = 1e300;
    EXPECT_THROW(AppPreferences::fromJSON(json), JSONDecodingError);
}

// Every key but "manualPlace" is required, with its own JSON type; enumeration texts must be raw values.
TEST(AppPreferences, StrictReadingReportsEveryProblem)
{
    // When remove is false, value replaces the key, so a null value tests the type check instead
    // of the missing-key check.
    struct Case {
        std::string key;
        JSON value;  // null with `remove` means: remove the key
        bool remove;
        JSONDecodingError::Kind kind;
        std::string path;
    };
    const std::vector<std::string> requiredKeys { "profile", "asr", "highLatitude", "fajrAngle", "ishaAngle",
                                                  "adjustments", "hijriMethod", "hijriAdjustment", "language",
                                                  "use24Hour", "automaticLocation", "savedPlaces",
                                                  "notificationsEnabled", "notifiedPrayers", "advanceMinutes",
                                                  "notificationSound", "imsakEnabled", "imsakMinutes",
                                                  "ramadanIshaExtension" };
    std::vector<Case> cases;
    // Each required key gets two cases: erased gives keyNotFound and null gives typeMismatch, both
    // with the key itself as the path.
    for (const std::string& key : requiredKeys) {
        cases.push_back({ key, nullptr, true, JSONDecodingError::keyNotFound, key });
        cases.push_back({ key, nullptr, false, JSONDecodingError::typeMismatch, key });
    }
    const auto mismatch = JSONDecodingError::typeMismatch;
    const auto corrupted = JSONDecodingError::dataCorrupted;
    // Nested paths add ".key" for object members and "[index]" for array elements; for example, a
    // bad second notified prayer reports notifiedPrayers[1]. A wrong JSON type gives typeMismatch,
    // and a string that is not a raw value or a non-whole number gives dataCorrupted. A present
    // manualPlace is read strictly.
    const std::vector<Case> more {
        { "profile", "Kemenag", false, corrupted, "profile" },
        { "profile", 0, false, mismatch, "profile" },
        { "asr", "shafi", false, corrupted, "asr" },
        { "highLatitude", "middleOfTheNight", false, corrupted, "highLatitude" },
        { "hijriMethod", "tabular", false, corrupted, "hijriMethod" },
        { "fajrAngle", "20", false, mismatch, "fajrAngle" },
        { "ishaAngle", true, false, mismatch, "ishaAngle" },
        { "adjustments", JSON::array(), false, mismatch, "adjustments" },
        { "adjustments", JSON::object({ { "fajr", "2" } }), false, mismatch, "adjustments.fajr" },
        { "adjustments", JSON::object({ { "fajr", 2.5 } }), false, corrupted, "adjustments.fajr" },
        { "hijriAdjustment", "1", false, mismatch, "hijriAdjustment" },
        { "hijriAdjustment", 0.5, false, corrupted, "hijriAdjustment" },
        { "language", 1, false, mismatch, "language" },
        { "language", JSON::object(), false, mismatch, "language" },
        { "use24Hour", 1, false, mismatch, "use24Hour" },
        { "automaticLocation", "true", false, mismatch, "automaticLocation" },
        { "manualPlace", "Jakarta", false, mismatch, "manualPlace" },
        { "manualPlace", JSON::object({ { "name", "Jakarta" } }), false, JSONDecodingError::keyNotFound,
          "manualPlace.id" },
        { "savedPlaces", JSON::object(), false, mismatch, "savedPlaces" },
        { "savedPlaces", JSON::array({ 1 }), false, mismatch, "savedPlaces[0]" },
        { "notificationsEnabled", 0, false, mismatch, "notificationsEnabled" },
        { "notifiedPrayers", "fajr", false, mismatch, "notifiedPrayers" },
        { "notifiedPrayers", JSON::array({ "fajr", "Dhuhr" }), false, corrupted, "notifiedPrayers[1]" },
        { "notifiedPrayers", JSON::array({ "fajr", 3 }), false, mismatch, "notifiedPrayers[1]" },
        { "advanceMinutes", false, false, mismatch, "advanceMinutes" },
        { "notificationSound", "yes", false, mismatch, "notificationSound" },
        { "imsakEnabled", JSON::array(), false, mismatch, "imsakEnabled" },
        { "imsakMinutes", "10", false, mismatch, "imsakMinutes" },
        { "ramadanIshaExtension", 1.0, false, mismatch, "ramadanIshaExtension" },
    };
    cases.insert(cases.end(), more.begin(), more.end());

    for (const Case& c : cases) {
        // Starting from the all-changed preferences keeps manualPlace present, so each case
        // differs from a good document by one key.
        JSON json = everyFieldChanged().toJSON();
        if (c.remove) {
            json.erase(c.key);
        } else {
            json[c.key] = c.value;
        }
        const std::string what = c.key + (c.remove ? " removed" : " = " + c.value.dump());
        try {
            AppPreferences::fromJSON(json);
            // Reaching this line means fromJSON returned normally, which this case counts as a
            // failure.
            ADD_FAILURE() << what << ": read without error";
        } catch (const JSONDecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << what << ": " << error.what();
            EXPECT_EQ(error.codingPath(), c.path) << what << ": " << error.what();
        }
    }
    // A top-level array is not an object and must throw as well.
    EXPECT_THROW(AppPreferences::fromJSON(JSON::array()), JSONDecodingError);
}

// The language never makes reading fail: aliases map to codes and codes without a translation read as English.
TEST(AppPreferences, LanguageReading)
{
    struct Case {
        const char* stored;
        const char* expected;
    };
    // Lowercase names and the codes themselves are kept. Capitalised names, codes without a
    // translation and the empty string fall back to "en" instead of failing.
    for (const Case& c : { Case { "english", "en" }, Case { "indonesian", "id" }, Case { "id", "id" },
                           Case { "en", "en" }, Case { "fr", "en" }, Case { "English", "en" },
                           Case { "Indonesian", "en" }, Case { "", "en" } }) {
        JSON json = AppPreferences().toJSON();
        json["language"] = c.stored;
        EXPECT_EQ(AppPreferences::fromJSON(json).language.rawValue(), c.expected) << c.stored;
    }
}
