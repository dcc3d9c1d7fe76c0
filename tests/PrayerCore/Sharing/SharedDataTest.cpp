// Loading the stored preferences (with the one-way copy from the earlier release's domain) and the saved
// flight, finding the App Group store, and reading and writing the widget record in it.

#include "PrayerCore/Sharing/SharedData.hpp"

#include "PrayerCore/Records/PrayerError.hpp"
#include "platform/storage/PropertyListXML.hpp"
#include "platform/storage/StorageError.hpp"
#include "tests/platform/storage/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

using namespace PrayerCore;
using platform::PropertyListValue;
using platform::UserDefaults;
using storage_test::readBytes;

namespace {

const UUID placeID = *UUID::fromString("6F1C2D3E-4A5B-4C6D-8E7F-8091A2B3C4D5");
const Place bandung {placeID, "Bandung", -6.9175, 107.6191, "Asia/Jakarta"};

AppPreferences customPreferences()
{
    AppPreferences preferences;
    preferences.profile = CalculationProfile::muslimWorldLeague;
    preferences.hijriAdjustment = -1;
    preferences.savedPlaces = {bandung};
    return preferences;
}

// Stored bytes as an earlier release could have written them: indented, in another key order and with a
// key this release does not know. Reading ignores the differences; copying must not.
std::string unusualButValidRecord()
{
    JSON json = customPreferences().toJSON();
    JSON reordered = JSON::object();
    reordered["futureSetting"] = "kept";
    for (auto it = json.rbegin(); it != json.rend(); ++it) {
        reordered[it.key()] = it.value();
    }
    return reordered.dump(2);
}

std::string invalidRecord()
{
    AppPreferences preferences;
    preferences.ishaAngle = 40;
    return preferences.toJSON().dump();
}

PrayerError::Case prayerErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const PrayerError& error) {
        return error.value();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "unexpected error: " << error.what();
        return PrayerError::notificationCapacity;
    }
    ADD_FAILURE() << "no PrayerError thrown";
    return PrayerError::notificationCapacity;
}

class SharedDataStores : public ::testing::Test {
protected:
    storage_test::TemporaryFolder temporary;
    storage_test::ScopedEnvironment config {"XDG_CONFIG_HOME", (temporary.path() / "config").string()};
    storage_test::ScopedEnvironment data {"XDG_DATA_HOME", (temporary.path() / "data").string()};
    UserDefaults own {temporary.path() / "own.plist"};
    UserDefaults legacy {temporary.path() / "legacy.plist"};

    // The whole state of both files, to show that nothing was written.
    std::string filesOnDisk() const
    {
        return readBytes(own.file()) + "\n----\n" + readBytes(legacy.file());
    }
};

} // namespace

TEST(SharedDataKeys, AreTheStoredNames)
{
    EXPECT_EQ(SharedData::preferencesKey, "preferences.v1");
    EXPECT_EQ(SharedData::flightKey, "flight.v1");
}

// ---- Preferences ----

TEST_F(SharedDataStores, NeitherStoreHoldingPreferencesGivesNone)
{
    EXPECT_EQ(SharedData::loadPreferences(own, legacy), std::nullopt);
    EXPECT_EQ(SharedData::loadPreferences(own), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(own.file()));
}

TEST_F(SharedDataStores, ValidLegacyPreferencesAreCopiedByteForByte)
{
    const std::string record = unusualButValidRecord();
    legacy.set(SharedData::preferencesKey, PropertyListValue::data(record));
    const std::string legacyFile = readBytes(legacy.file());

    // Only looking finds the same record and copies nothing.
    EXPECT_EQ(SharedData::readPreferences(own, legacy), customPreferences());
    EXPECT_FALSE(std::filesystem::exists(own.file()));

    EXPECT_EQ(SharedData::loadPreferences(own, legacy), customPreferences());

    const auto copied = own.data(SharedData::preferencesKey);
    ASSERT_TRUE(copied);
    EXPECT_EQ(std::string(copied->begin(), copied->end()), record);
    EXPECT_EQ(readBytes(legacy.file()), legacyFile) << "the earlier release's domain is never written";

    // From now on the own copy is the source, even once the earlier release's record is gone.
    legacy.remove(SharedData::preferencesKey);
    EXPECT_EQ(SharedData::loadPreferences(own, legacy), customPreferences());
}

TEST_F(SharedDataStores, UnusableLegacyValuesAreNotCopied)
{
    struct Case {
        const char* name;
        PropertyListValue value;
        std::optional<PrayerError::Case> prayerError;  // none: no record; also none with decodingError
        bool decodingError;
    };
    const Case cases[] = {
        {"invalid preferences", PropertyListValue::data(invalidRecord()), PrayerError::invalidInput, false},
        {"malformed JSON", PropertyListValue::data(std::string_view("{\"profile\":")), std::nullopt, true},
        {"a record missing a key", PropertyListValue::data(std::string_view("{\"profile\":\"kemenag\"}")), std::nullopt,
         true},
        {"a string value", PropertyListValue::string(customPreferences().toJSON().dump()), std::nullopt, false},
        {"a number", PropertyListValue::integer(1), std::nullopt, false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        legacy.set(SharedData::preferencesKey, item.value);
        const std::string before = filesOnDisk();
        if (item.prayerError) {
            EXPECT_EQ(prayerErrorOf([&] { SharedData::loadPreferences(own, legacy); }), *item.prayerError);
        } else if (item.decodingError) {
            EXPECT_THROW(SharedData::loadPreferences(own, legacy), JSONDecodingError);
        } else {
            EXPECT_EQ(SharedData::loadPreferences(own, legacy), std::nullopt);
        }
        EXPECT_EQ(filesOnDisk(), before);
        EXPECT_FALSE(own.value(SharedData::preferencesKey));
    }
}

TEST_F(SharedDataStores, OwnPreferencesComeFirstAndAreNeverRewritten)
{
    const std::string record = customPreferences().toJSON().dump();
    own.set(SharedData::preferencesKey, PropertyListValue::data(record));
    legacy.set(SharedData::preferencesKey, PropertyListValue::data(invalidRecord()));
    const std::string before = filesOnDisk();

    EXPECT_EQ(SharedData::loadPreferences(own, legacy), customPreferences());
    EXPECT_EQ(filesOnDisk(), before);
}

// What the user has stored is left exactly as it is on disk whenever it cannot be used, so that a later
// release (or the user) can still recover it.
TEST_F(SharedDataStores, UnusableOwnPreferencesFailAndStayInPlace)
{
    legacy.set(SharedData::preferencesKey, PropertyListValue::data(customPreferences().toJSON().dump()));

    own.set(SharedData::preferencesKey, PropertyListValue::string(customPreferences().toJSON().dump()));
    std::string before = filesOnDisk();
    EXPECT_EQ(prayerErrorOf([&] { SharedData::loadPreferences(own, legacy); }), PrayerError::invalidInput)
        << "a string under the own key is an error even with valid data in the earlier release's domain";
    EXPECT_EQ(filesOnDisk(), before);

    own.set(SharedData::preferencesKey, PropertyListValue::data(invalidRecord()));
    before = filesOnDisk();
    EXPECT_EQ(prayerErrorOf([&] { SharedData::loadPreferences(own, legacy); }), PrayerError::invalidInput);
    EXPECT_EQ(filesOnDisk(), before);

    own.set(SharedData::preferencesKey, PropertyListValue::data(std::string_view("\xFF\xFEnot json")));
    before = filesOnDisk();
    EXPECT_THROW(SharedData::loadPreferences(own, legacy), JSONDecodingError);
    EXPECT_EQ(filesOnDisk(), before);
}

TEST_F(SharedDataStores, ACopyThatCannotBeWrittenStillLoadsThePreferences)
{
    legacy.set(SharedData::preferencesKey, PropertyListValue::data(customPreferences().toJSON().dump()));
    // The own domain's folder is a plain file, so no file can be written in it.
    storage_test::writeBytes(temporary.path() / "blocked", "");
    const UserDefaults unwritable(temporary.path() / "blocked" / "own.plist");

    EXPECT_EQ(SharedData::loadPreferences(unwritable, legacy), customPreferences());
    EXPECT_TRUE(legacy.value(SharedData::preferencesKey)) << "the source stays for the next start";
}

// ---- Flight ----

namespace {

JSON storedPlanJSON()
{
    return JSON::parse(R"({
        "id": "0F8E1D2C-3B4A-4596-8877-665544332211",
        "departureAirport": {"code": "CGK", "name": "Soekarno-Hatta", "city": "Jakarta", "country": "Indonesia",
                             "latitude": -6.12557, "longitude": 106.6559, "timeZoneID": "Asia/Jakarta"},
        "arrivalAirport": {"code": "JED", "name": "King Abdulaziz", "city": "Jeddah", "country": "Saudi Arabia",
                           "latitude": 21.679564, "longitude": 39.156536, "timeZoneID": "Asia/Riyadh"},
        "departure": 762000000, "arrival": 762036000,
        "profile": "ummAlQura", "asr": "standard", "fajrAngle": 18.5, "ishaAngle": 17,
        "ramadanIshaExtension": false, "hijriMethod": "civil"
    })");
}

} // namespace

TEST_F(SharedDataStores, SavedFlightLoads)
{
    EXPECT_EQ(SharedData::loadFlight(own), std::nullopt);

    JSON record = {{"plan", storedPlanJSON()}, {"isActive", true}};
    own.set(SharedData::flightKey, PropertyListValue::data(record.dump()));
    const auto flight = SharedData::loadFlight(own);
    ASSERT_TRUE(flight);
    EXPECT_TRUE(flight->isActive);
    EXPECT_EQ(flight->plan.hijriMethod, HijriMethod::civil);
    EXPECT_EQ(flight->plan.arrivalAirport.code, "JED");
}

TEST_F(SharedDataStores, SavedFlightReadsTolerantKeysAndIsNotValidated)
{
    JSON plan = storedPlanJSON();
    plan.erase("hijriMethod");
    // Landing before take-off: the estimator would refuse this plan, loading does not.
    plan["arrival"] = 761990000;
    JSON record = {{"plan", plan}, {"isActive", false}};
    own.set(SharedData::flightKey, PropertyListValue::data(record.dump()));

    const auto flight = SharedData::loadFlight(own);
    ASSERT_TRUE(flight);
    EXPECT_EQ(flight->plan.hijriMethod, HijriMethod::ummAlQura);
    EXPECT_LT(flight->plan.arrival, flight->plan.departure);
}

TEST_F(SharedDataStores, UnusableSavedFlightFailsAndStaysInPlace)
{
    own.set(SharedData::flightKey, PropertyListValue::string("{}"));
    std::string before = readBytes(own.file());
    EXPECT_EQ(prayerErrorOf([&] { SharedData::loadFlight(own); }), PrayerError::invalidInput);
    EXPECT_EQ(readBytes(own.file()), before);

    JSON plan = storedPlanJSON();
    plan["hijriMethod"] = "lunar";
    JSON record = {{"plan", plan}, {"isActive", true}};
    own.set(SharedData::flightKey, PropertyListValue::data(record.dump()));
    before = readBytes(own.file());
    EXPECT_THROW(SharedData::loadFlight(own), JSONDecodingError);
    EXPECT_EQ(readBytes(own.file()), before);
}

// ---- App Group store ----

namespace {

// A bundle folder whose Info.plist holds `entry` under "PrayerAppGroup" (no entry when none).
platform::Bundle bundleWith(const std::filesystem::path& folder, const std::optional<PropertyListValue>& entry)
{
    std::filesystem::create_directories(folder);
    platform::PropertyListDictionary info {{"CFBundleIdentifier", PropertyListValue::string("org.orvessa.test")}};
    if (entry) {
        info.emplace("PrayerAppGroup", *entry);
    }
    storage_test::writeBytes(folder / "Info.plist",
                             platform::PropertyListXML::encode(PropertyListValue::dictionary(info)));
    return platform::Bundle(folder);
}

WidgetContext sampleContext()
{
    return WidgetContext {bandung, customPreferences(), Heliq::Date::sinceReferenceDate(762000000), std::nullopt};
}

} // namespace

TEST_F(SharedDataStores, GroupDefaultsFollowTheBundlesGroupName)
{
    const auto store = SharedData::groupDefaults(
        bundleWith(temporary.path() / "App", PropertyListValue::string("group.org.orvessa.shared")));
    ASSERT_TRUE(store);
    EXPECT_EQ(store->file().parent_path(),
              temporary.path() / "data" / "orvessa" / "groups" / "group.org.orvessa.shared");

    // The application writes, the widget extension (its own bundle, the same group name) reads.
    SharedData::writeWidget(sampleContext(), store);
    const auto widgetStore = SharedData::groupDefaults(
        bundleWith(temporary.path() / "App" / "PlugIns" / "Widgets",
                   PropertyListValue::string("group.org.orvessa.shared")));
    const auto read = SharedData::readWidget(widgetStore);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->place, bandung);
}

TEST_F(SharedDataStores, UnusableGroupNamesGiveNoStore)
{
    struct Case {
        const char* name;
        std::optional<PropertyListValue> entry;
    };
    const Case cases[] = {
        {"no entry", std::nullopt},
        {"not a text", PropertyListValue::integer(7)},
        {"empty", PropertyListValue::string("")},
        {"unsubstituted build variable", PropertyListValue::string("$(TeamIdentifierPrefix)group.org.orvessa")},
        {"build variable inside", PropertyListValue::string("group.$(PRODUCT_NAME)")},
        {"leading dot", PropertyListValue::string(".group.org.orvessa")},
        {"a path", PropertyListValue::string("group/../../escape")},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const auto store = SharedData::groupDefaults(bundleWith(temporary.path() / "App", item.entry));
        EXPECT_FALSE(store);
        EXPECT_EQ(SharedData::readWidget(store), std::nullopt);
        EXPECT_NO_THROW(SharedData::writeWidget(sampleContext(), store));
        EXPECT_FALSE(std::filesystem::exists(temporary.path() / "data")) << "nothing is created or written";
    }
    EXPECT_FALSE(SharedData::groupDefaults(std::nullopt));
    EXPECT_FALSE(SharedData::groupDefaults(platform::Bundle(temporary.path() / "no bundle here")));
}

TEST_F(SharedDataStores, AGroupWithoutAContainerGivesNoStore)
{
    // The data folder is a plain file, so no group container can be made in it.
    storage_test::writeBytes(temporary.path() / "data", "");
    const auto store = SharedData::groupDefaults(
        bundleWith(temporary.path() / "App", PropertyListValue::string("group.org.orvessa.shared")));
    EXPECT_FALSE(store);
    EXPECT_NO_THROW(SharedData::writeWidget(sampleContext(), store));
    EXPECT_EQ(readBytes(temporary.path() / "data"), "");
}

// ---- Widget record ----

TEST_F(SharedDataStores, WidgetRecordRoundTripsAndIsRemovedByNone)
{
    const std::optional<UserDefaults> store = own;
    EXPECT_EQ(SharedData::readWidget(store), std::nullopt);

    SharedData::writeWidget(sampleContext(), store);
    const auto bytes = own.data("widgetContext.v1");
    ASSERT_TRUE(bytes) << "stored as a data value under its key";
    const auto read = SharedData::readWidget(store);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->place, bandung);
    EXPECT_EQ(read->preferences, customPreferences());
    EXPECT_EQ(read->updatedAt, Heliq::Date::sinceReferenceDate(762000000));
    EXPECT_FALSE(read->flight);

    SharedData::writeWidget(std::nullopt, store);
    EXPECT_FALSE(own.value("widgetContext.v1"));
    EXPECT_EQ(SharedData::readWidget(store), std::nullopt);
    EXPECT_NO_THROW(SharedData::writeWidget(std::nullopt, store)) << "removing twice is fine";
}

TEST_F(SharedDataStores, UnusableWidgetRecordsReadAsNoneAndStayInPlace)
{
    WidgetContext badPlace = sampleContext();
    badPlace.place.latitude = 95;
    WidgetContext badPreferences = sampleContext();
    badPreferences.preferences.ishaAngle = 40;
    JSON badFlight = sampleContext().toJSON();
    badFlight["flight"] = {{"plan", storedPlanJSON()}, {"distanceKM", 7900}, {"events", JSON::array()}};  // no "route"

    struct Case {
        const char* name;
        PropertyListValue value;
    };
    const Case cases[] = {
        {"place at latitude 95", PropertyListValue::data(badPlace.toJSON().dump())},
        {"Isha angle 40", PropertyListValue::data(badPreferences.toJSON().dump())},
        {"a flight that does not read", PropertyListValue::data(badFlight.dump())},
        {"not JSON", PropertyListValue::data(std::string_view("widget"))},
        {"JSON of another shape", PropertyListValue::data(std::string_view("[1,2,3]"))},
        {"a string value", PropertyListValue::string(sampleContext().toJSON().dump())},
    };
    const std::optional<UserDefaults> store = own;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        own.set("widgetContext.v1", item.value);
        const std::string before = readBytes(own.file());
        EXPECT_EQ(SharedData::readWidget(store), std::nullopt);
        EXPECT_EQ(readBytes(own.file()), before);
    }
}

// The application writes over the record at every refresh; one that does not decode (damaged by someone
// else) is kept with the store's file first. A record that decodes but does not validate is the
// application's own, and is written over as it is.
TEST_F(SharedDataStores, AWidgetRecordThatDoesNotDecodeIsKeptBeforeItIsWrittenOver)
{
    WidgetContext badPlace = sampleContext();
    badPlace.place.latitude = 95;
    struct Case {
        const char* name;
        PropertyListValue value;
        bool removal;
        bool kept;
    };
    const Case cases[] = {
        {"cut short", PropertyListValue::data(sampleContext().toJSON().dump().substr(0, 40)), false, true},
        {"a string value, removed", PropertyListValue::string(sampleContext().toJSON().dump()), true, true},
        {"place at latitude 95", PropertyListValue::data(badPlace.toJSON().dump()), false, false},
    };
    const std::optional<UserDefaults> store = own;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        std::filesystem::remove(own.file());
        std::filesystem::remove(own.file().string() + ".unreadable");
        own.set("widgetContext.v1", item.value);
        const std::string before = readBytes(own.file());
        SharedData::writeWidget(item.removal ? std::nullopt : std::optional(sampleContext()), store);
        EXPECT_EQ(std::filesystem::exists(own.file().string() + ".unreadable"), item.kept);
        if (item.kept) {
            EXPECT_EQ(readBytes(own.file().string() + ".unreadable"), before);
        }
        EXPECT_EQ(SharedData::readWidget(store).has_value(), !item.removal);
    }
}

// The application samples a route at 61 points; a record with far more was not written by it.
TEST_F(SharedDataStores, AFlightRouteOfMoreThanAThousandPointsReadsAsNone)
{
    const auto recordWithRoute = [](std::size_t points) {
        JSON json = sampleContext().toJSON();
        JSON route = JSON::array();
        for (std::size_t i = 0; i < points; ++i) {
            route.push_back({{"date", 762000000.0 + double(i)}, {"latitude", 1.5}, {"longitude", 100.0},
                             {"solarAltitude", -3.0}, {"lightPhase", "night"}});
        }
        json["flight"] = {{"plan", storedPlanJSON()}, {"distanceKM", 7900}, {"events", JSON::array()},
                          {"route", std::move(route)}};
        return json.dump();
    };
    const std::optional<UserDefaults> store = own;
    struct Case {
        std::size_t points;
        bool reads;
    };
    for (const Case c : {Case{61, true}, Case{1000, true}, Case{1001, false}, Case{50000, false}}) {
        SCOPED_TRACE(c.points);
        const std::string text = recordWithRoute(c.points);
        own.set("widgetContext.v1", PropertyListValue::data(text));
        const auto read = SharedData::readWidget(store);
        ASSERT_EQ(read.has_value(), c.reads);
        if (read) {
            ASSERT_TRUE(read->flight);
            EXPECT_EQ(read->flight->route.size(), c.points);
        }
        EXPECT_EQ(WidgetContext::routeWithinLimit(text), c.reads);
        // The decoder refuses the same routes on its own, for any reader that parses first.
        bool decoded = true;
        try {
            WidgetContext::fromJSON(JSON::parse(text));
        } catch (const JSONDecodingError&) {
            decoded = false;
        }
        EXPECT_EQ(decoded, c.reads);
    }
    // Arrays elsewhere in the record are not routes.
    std::string manyNumbers = "[0";
    for (int i = 0; i < 1500; ++i) {
        manyNumbers += ",1";
    }
    manyNumbers += "]";
    EXPECT_TRUE(WidgetContext::routeWithinLimit(R"({"route":)" + manyNumbers + R"(,"flight":{"events":)" + manyNumbers + "}}"));
}


// A store file that is cut short is not a store that holds nothing: the widget record reads as none (the
// application writes a new one), while the preferences and the flight, which only the user can give back,
// fail to load; the earlier release's domain is not consulted in their place.
TEST_F(SharedDataStores, AnUnreadableStoreFileReadsAsNoneAndIsKept)
{
    storage_test::writeBytes(own.file(), "<plist><dict><key>widgetContext.v1</key>");
    legacy.set(SharedData::preferencesKey, PropertyListValue::data(customPreferences().toJSON().dump()));
    const std::string before = filesOnDisk();
    EXPECT_EQ(SharedData::readWidget(std::optional<UserDefaults>(own)), std::nullopt);
    EXPECT_THROW(SharedData::loadPreferences(own), platform::StorageError);
    EXPECT_THROW(SharedData::loadPreferences(own, legacy), platform::StorageError);
    EXPECT_THROW(SharedData::loadFlight(own), platform::StorageError);
    EXPECT_EQ(filesOnDisk(), before);

    // An earlier release's file that cannot be read is as unreadable as stored preferences, not none.
    std::filesystem::remove(own.file());
    storage_test::writeBytes(legacy.file(), "<plist><dict><key>preferences.v1</key><data>ey");
    EXPECT_THROW(SharedData::loadPreferences(own, legacy), platform::StorageError);
    EXPECT_FALSE(std::filesystem::exists(own.file()));
}

// The widget record is the application's to rewrite, but the file it lives in may hold more: a write over
// a file that does not read keeps that file beside the new one.
TEST_F(SharedDataStores, AWidgetRecordWrittenOverAnUnreadableStoreKeepsTheOldFile)
{
    const std::string cut = "<plist><dict><key>widgetContext.v1</key><data>eyJw";
    storage_test::writeBytes(own.file(), cut);
    SharedData::writeWidget(sampleContext(), std::optional<UserDefaults>(own));
    EXPECT_EQ(readBytes(temporary.path() / "own.plist.unreadable"), cut);
    EXPECT_TRUE(SharedData::readWidget(std::optional<UserDefaults>(own)));
}

TEST_F(SharedDataStores, WidgetRecordThatCannotBeEncodedIsReportedAndNothingIsStored)
{
    const std::optional<UserDefaults> store = own;
    SharedData::writeWidget(sampleContext(), store);
    const std::string before = readBytes(own.file());

    WidgetContext broken = sampleContext();
    broken.updatedAt = Heliq::Date::sinceReferenceDate(std::numeric_limits<double>::infinity());
    EXPECT_THROW(SharedData::writeWidget(broken, store), JSONEncodingError);
    broken = sampleContext();
    broken.place.name = "Bandung \xC3";  // cut inside a character
    EXPECT_THROW(SharedData::writeWidget(broken, store), JSONEncodingError);

    EXPECT_EQ(readBytes(own.file()), before);
}
