#include "tests/app/state/AppStoreFakes.hpp"

#include "PrayerCore/Flight/AirportCatalog.hpp"
#include "PrayerCore/Records/PrayerError.hpp"
#include "tests/platform/storage/OrdinaryUser.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <set>

using namespace AppStoreTesting;

namespace {

const std::string settingsUnreadable =
    "Saved settings could not be read. The original data has been preserved. Reset settings to start again.";
const std::string flightUnreadable = "Saved flight could not be read. Remove the saved flight to start again.";

void storeFlight(StoreHarness& harness, const FlightPlan& plan, bool active)
{
    harness.standard().set(SharedData::flightKey, platform::PropertyListValue::data(SharedData::storedJSONText(
                                                       SavedFlight {plan, active}.toJSON())));
}

std::string storedBytes(const platform::UserDefaults& defaults, std::string_view key)
{
    auto data = defaults.data(key);
    return data ? std::string(data->begin(), data->end()) : std::string();
}

class AppStoreCore : public ::testing::Test {
protected:
    void SetUp() override { application(); }
    StoreHarness harness;
};

} // namespace

TEST_F(AppStoreCore, FirstLaunchStartsWithDefaultsAndWiresEveryService)
{
    auto store = harness.makeStore();
    harness.settle();

    EXPECT_EQ(store->preferences(), AppPreferences());
    EXPECT_FALSE(store->error());
    EXPECT_FALSE(store->loadFailed());
    EXPECT_FALSE(store->savedFlight());
    EXPECT_FALSE(store->flightLoadFailed());
    EXPECT_TRUE(store->widgetAvailable());
    EXPECT_EQ(store->now(), harness.clock.current);
    // Automatic location with no fix yet: no place, so no schedule, and a location request goes out.
    EXPECT_FALSE(store->schedule());
    EXPECT_EQ(harness.location.locationRequests, 1);
    EXPECT_EQ(store->locationText(), "Finding your location…");
    EXPECT_EQ(harness.location.accuracy, 1000.0);
    EXPECT_EQ(harness.timers.interval, 30.0);
    using platform::SystemEvent;
    EXPECT_EQ(harness.observers.order,
              (std::vector {SystemEvent::timeZoneChanged, SystemEvent::clockChanged, SystemEvent::didWake,
                            SystemEvent::sessionDidBecomeActive}));
    EXPECT_EQ(store->notificationMessage().key, "Allowed by macOS");
    EXPECT_EQ(store->reminderText(), "Reminders are off.");
    EXPECT_EQ(store->hijriText(), "—");
    EXPECT_EQ(store->menuBarTitle(), "Prayer Times");
}

TEST_F(AppStoreCore, StartsWithoutAskingForALocationUnlessAllowedForGood)
{
    harness.location.status = static_cast<int>(platform::LocationAuthorizationStatus::authorizedWhenInUse);
    auto store = harness.makeStore();
    EXPECT_EQ(harness.location.locationRequests, 0);
    EXPECT_EQ(store->locationText(), "Choose Use My Location, or add a location manually.");
}

TEST_F(AppStoreCore, UnreadablePreferencesStayOnDiskUntilReset)
{
    harness.standard().set(SharedData::preferencesKey, platform::PropertyListValue::data(std::string_view("{nope")));
    const std::string before = storedBytes(harness.standard(), SharedData::preferencesKey);
    auto store = harness.makeStore();

    EXPECT_EQ(store->error(), settingsUnreadable);
    EXPECT_TRUE(store->loadFailed());
    EXPECT_EQ(store->preferences(), AppPreferences());

    // Changes stay in memory only.
    AppPreferences changed = manualPreferences();
    store->setPreferences(changed);
    const int reloads = harness.widgets.reloads;
    store->savePreferences();
    EXPECT_EQ(store->preferences(), changed);
    EXPECT_EQ(storedBytes(harness.standard(), SharedData::preferencesKey), before);
    EXPECT_EQ(harness.widgets.reloads, reloads) << "no refresh while the stored record is unreadable";

    store->resetSettings();
    EXPECT_FALSE(store->loadFailed());
    EXPECT_FALSE(store->error());
    EXPECT_EQ(store->preferences(), AppPreferences());
    EXPECT_EQ(SharedData::loadPreferences(harness.standard()), AppPreferences());
}

// A settings file that does not read may hold everything the user set: it is never taken for a first
// launch. The store shows the settings text, writes nothing to the file (no save, no flight, no copy of
// the earlier release's preferences, which it does not even look at) until the user resets, and the
// reset keeps the old file beside the new one.
TEST_F(AppStoreCore, AnUnreadableSettingsFileIsKeptUntilResetAndTheEarlierReleaseIsNotConsulted)
{
    StoreHarness source;
    source.storePreferences(manualPreferences());
    storeFlight(source, jakartaToJeddah(source.clock.current + 86400), true);
    const std::string whole = storage_test::readBytes(source.standard().file());
    struct Case {
        const char* name;
        std::string bytes;
        bool earlierRelease;
    };
    const std::vector<Case> cases {
        {"cut short", whole.substr(0, whole.size() / 2), false},
        {"cut short, with the earlier release's file", whole.substr(0, whole.size() / 2), true},
        {"cut at the first byte of a value", whole.substr(0, whole.find("<data>") + 6), true},
        {"not a dictionary", "<plist version=\"1.0\"><array/></plist>", true},
        {"not a property list", "\x89PNG\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness h;
        storage_test::writeBytes(h.standard().file(), c.bytes);
        const auto legacyFile = h.suite("org.orvessa.PrayerTimes").file();
        if (c.earlierRelease) {
            AppPreferences earlier = manualPreferences();
            earlier.manualPlace->name = "From the earlier release";
            h.suite("org.orvessa.PrayerTimes")
                .set(SharedData::preferencesKey,
                     platform::PropertyListValue::data(SharedData::storedJSONText(earlier.toJSON())));
        }
        const std::string legacyBytes = storage_test::readBytes(legacyFile);

        auto store = h.makeStore();
        const auto files = storage_test::entries(h.folder.path());
        EXPECT_EQ(store->error(), settingsUnreadable);
        EXPECT_TRUE(store->loadFailed());
        EXPECT_EQ(store->preferences(), AppPreferences()) << "neither the file's nor the earlier release's";
        EXPECT_TRUE(store->flightLoadFailed());
        EXPECT_FALSE(store->savedFlight());

        // The first change, a flight and its removal: all refused, the file as it was.
        store->setPreferences(manualPreferences());
        store->savePreferences();
        store->saveFlight(jakartaToJeddah(h.clock.current + 86400), true);
        store->removeFlight();
        EXPECT_EQ(store->error(), settingsUnreadable);
        EXPECT_TRUE(store->flightLoadFailed());
        EXPECT_EQ(storage_test::readBytes(h.standard().file()), c.bytes);
        EXPECT_EQ(storage_test::readBytes(legacyFile), legacyBytes);
        EXPECT_EQ(storage_test::entries(h.folder.path()), files);

        // The user's word: the old file stays beside the new one.
        store->resetSettings();
        EXPECT_FALSE(store->loadFailed());
        EXPECT_FALSE(store->error());
        EXPECT_EQ(storage_test::readBytes(h.folder.path() / "standard.plist.unreadable"), c.bytes);
        EXPECT_EQ(SharedData::loadPreferences(h.standard()), AppPreferences());
        // The flight that may be in the old file is let go only when the user removes it.
        store->removeFlight();
        EXPECT_FALSE(store->flightLoadFailed());
        store->saveFlight(jakartaToJeddah(h.clock.current + 86400), true);
        EXPECT_TRUE(store->savedFlight());
    }
}

// A file damaged after start-up (another program, a full disk) is found at the first change and treated
// the same way: nothing is written over it, not even with a copy kept.
TEST_F(AppStoreCore, ASettingsFileDamagedAfterStartUpIsFoundAtTheFirstChange)
{
    harness.storePreferences(manualPreferences());
    auto store = harness.makeStore();
    ASSERT_FALSE(store->loadFailed());
    const std::string whole = storage_test::readBytes(harness.standard().file());
    const std::string cut = whole.substr(0, whole.size() - 20);
    storage_test::writeBytes(harness.standard().file(), cut);

    AppPreferences changed = manualPreferences();
    changed.imsakMinutes = 15;
    store->setPreferences(changed);
    store->savePreferences();
    EXPECT_EQ(store->error(), settingsUnreadable);
    EXPECT_TRUE(store->loadFailed());
    store->saveFlight(jakartaToJeddah(harness.clock.current + 86400), true);
    EXPECT_FALSE(store->savedFlight());
    EXPECT_EQ(storage_test::readBytes(harness.standard().file()), cut);
    EXPECT_EQ(storage_test::entries(harness.folder.path()), (std::set<std::string> {"standard.plist", "group.plist"}));
}

// A settings file that parses can still hold preferences that do not: cut short, or a text where the
// record's bytes belong. The alert promises the original data is preserved, so the reset keeps the old
// file beside the new one, and a save in between writes nothing over it.
TEST_F(AppStoreCore, PreferencesThatDoNotReadAreKeptBesideTheFileTheResetWrites)
{
    const std::string record = SharedData::storedJSONText(manualPreferences().toJSON());
    struct Case {
        const char* name;
        platform::PropertyListValue value;
    };
    const std::vector<Case> cases {
        {"cut short", platform::PropertyListValue::data(std::string_view(record).substr(0, record.size() / 2))},
        {"a text instead of data", platform::PropertyListValue::string(record)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness h;
        h.standard().set(SharedData::preferencesKey, c.value);
        const std::string before = storage_test::readBytes(h.standard().file());
        auto store = h.makeStore();
        EXPECT_EQ(store->error(), settingsUnreadable);
        store->savePreferences();
        EXPECT_EQ(storage_test::readBytes(h.standard().file()), before);

        store->resetSettings();
        EXPECT_FALSE(store->error());
        EXPECT_EQ(storage_test::readBytes(h.folder.path() / "standard.plist.unreadable"), before);
        EXPECT_EQ(SharedData::loadPreferences(h.standard()), AppPreferences());
        store->savePreferences();
        EXPECT_FALSE(storage_test::entries(h.folder.path()).count("standard.plist.unreadable-2"))
            << "kept once, not at every save";
    }
}

// The same value damaged while the application runs (another program, a restore of an old file): the
// next save finds it and takes the path of unreadable settings at start-up, whether the settings are
// written at once or in the background; the reset then keeps the damaged file.
TEST_F(AppStoreCore, PreferencesDamagedWhileRunningAreNotReplacedAtTheNextSave)
{
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "in the background" : "at once");
        StoreHarness h;
        if (background) {
            h.backgroundWrites = std::chrono::milliseconds(0);
        }
        h.storePreferences(manualPreferences());
        auto store = h.makeStore();
        ASSERT_FALSE(store->loadFailed());
        h.standard().set(SharedData::preferencesKey, platform::PropertyListValue::data(std::string_view("{\"pro")));
        const std::string damaged = storage_test::readBytes(h.standard().file());

        AppPreferences changed = manualPreferences();
        changed.use24Hour = !changed.use24Hour;
        store->setPreferences(changed);
        store->savePreferences();
        if (h.standardWriter) {
            h.standardWriter->flush();
        }
        EXPECT_EQ(store->error(), settingsUnreadable);
        EXPECT_TRUE(store->loadFailed());
        EXPECT_EQ(storage_test::readBytes(h.standard().file()), damaged);

        store->resetSettings();
        if (h.standardWriter) {
            h.standardWriter->flush();
        }
        EXPECT_EQ(storage_test::readBytes(h.folder.path() / "standard.plist.unreadable"), damaged);
        EXPECT_EQ(SharedData::loadPreferences(h.standard()), AppPreferences());
    }
}

// A saved flight damaged while running is found by the next save of a flight, told as an unreadable
// flight, and let go only by its removal, which keeps a copy of the file first.
TEST_F(AppStoreCore, AFlightDamagedWhileRunningIsToldAndKeptWhenRemoved)
{
    storeFlight(harness, jakartaToJeddah(harness.clock.current + 86400), true);
    auto store = harness.makeStore();
    ASSERT_TRUE(store->savedFlight());
    harness.standard().set(SharedData::flightKey, platform::PropertyListValue::data(std::string_view("{\"plan")));
    const std::string damaged = storage_test::readBytes(harness.standard().file());

    store->saveFlight(jakartaToJeddah(harness.clock.current + 2 * 86400), false);
    EXPECT_EQ(store->error(), flightUnreadable);
    EXPECT_TRUE(store->flightLoadFailed());
    EXPECT_EQ(storage_test::readBytes(harness.standard().file()), damaged);

    store->removeFlight();
    EXPECT_FALSE(store->flightLoadFailed());
    EXPECT_FALSE(harness.standard().value(SharedData::flightKey));
    EXPECT_EQ(storage_test::readBytes(harness.folder.path() / "standard.plist.unreadable"), damaged);
}

TEST_F(AppStoreCore, ASettingsFileThatMayNotBeReadIsUnreadable)
{
    harness.storePreferences(manualPreferences());
    const std::filesystem::path file = harness.standard().file();
    const std::string before = storage_test::readBytes(file);
    std::filesystem::permissions(file, std::filesystem::perms::none);
    // Permissions do not bind the superuser (as whom CI runs): there the store runs as an ordinary user.
    const std::string outcome = storage_test::asOrdinaryUser(
        [&] {
            auto store = harness.makeStore();
            store->savePreferences();
            return store->error().value_or("no error") + (store->loadFailed() ? " | load failed" : "");
        },
        {harness.folder.path(), file});
    EXPECT_EQ(outcome, settingsUnreadable + " | load failed");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    EXPECT_EQ(storage_test::readBytes(file), before);
}

// A settings folder that takes no new files (read-only, as the user may find it): the alert says what
// became of the change, that it holds until quitting but was not saved, and then why, with the folder
// and the system's reason, in the user's language. A flight the disk refused is not kept, whether it was
// written at once or in the background (as the application writes, where it was taken before the disk
// refused it): the alert says it was not saved.
TEST_F(AppStoreCore, AChangeTheDiskRefusesIsToldAsKeptUntilQuittingButNotSaved)
{
    const std::string keptEnglish = "This change applies until the application quits, but it was not saved. ";
    const std::string keptIndonesian = "Perubahan ini berlaku sampai aplikasi ditutup, tetapi tidak tersimpan. ";
    const struct {
        const char* name;
        bool background;
        bool flight;
        AppLanguage language;
        std::string lead;   // the alert before the folder's path
        std::string reason; // and after it
        bool kept;          // the store goes on with the change
    } cases[] = {
        {"settings, in the background", true, false, AppLanguage::english(), keptEnglish + "Could not create a file in ",
         ": Permission denied.", true},
        {"settings, in the background, in Indonesian", true, false, AppLanguage::indonesian(),
         keptIndonesian + "Tidak dapat membuat berkas di ", ": Akses ditolak.", true},
        {"settings, written at once, in Indonesian", false, false, AppLanguage::indonesian(),
         keptIndonesian + "Tidak dapat membuat berkas di ", ": Akses ditolak.", true},
        {"flight, in the background, in Indonesian", true, true, AppLanguage::indonesian(),
         "Penerbangan tidak disimpan. Tidak dapat membuat berkas di ", ": Akses ditolak.", false},
        {"flight, written at once", false, true, AppLanguage::english(),
         "The flight was not saved. Could not create a file in ", ": Permission denied.", false},
    };
    // Where the store runs as another user, that user may not read this build's folder (a clone in a home
    // closed to others): the translations and the flight are read here first, as the application reads
    // them before anything is saved.
    (void)AppLanguage::indonesian().text("Orvessa");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness h;
        const FlightPlan flight = jakartaToJeddah(h.clock.current + 86400);
        // The widgets' record lives elsewhere: only the settings folder refuses.
        h.groupAvailable = false;
        if (c.background) {
            h.backgroundWrites = std::chrono::milliseconds(0);
        }
        AppPreferences preferences = manualPreferences();
        preferences.language = c.language;
        h.storePreferences(preferences);
        const std::filesystem::path folder = h.folder.path();
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        // Permissions do not bind the superuser (as whom CI runs): there the store runs as an ordinary user.
        const std::string outcome = storage_test::asOrdinaryUser(
            [&] {
                auto store = h.makeStore();
                h.settle();
                if (c.flight) {
                    store->saveFlight(flight, true);
                } else {
                    AppPreferences changed = store->preferences();
                    changed.advanceMinutes = 7;
                    store->setPreferences(changed);
                    store->savePreferences();
                }
                if (h.standardWriter) {
                    h.standardWriter->flush();
                }
                h.settle();
                const bool kept = c.flight ? store->savedFlight().has_value()
                                           : store->preferences().advanceMinutes == 7 && store->schedule().has_value();
                return store->error().value_or("no error") + (kept ? " | kept" : " | not kept");
            },
            {folder, h.standard().file()});
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        EXPECT_EQ(outcome, c.lead + folder.string() + c.reason + (c.kept ? " | kept" : " | not kept"));
    }
}

// The settings and the widgets' record both refused (one full or read-only disk holds both folders): each
// failure is told, none in place of another. In the background, as the application writes, a flight is
// taken before the disk answers, so both of its writes fail; written at once, a flight refused goes no
// further than its own write.
TEST_F(AppStoreCore, WhenTheSettingsAndTheWidgetsAreBothRefusedEachFailureIsTold)
{
    const struct {
        const char* name;
        bool background;
        bool flight;
        std::vector<std::string> leads; // each failure before the folder's path
        bool kept;                      // the store goes on with the change
    } cases[] = {
        {"a flight, in the background", true, true,
         {"Could not update widgets: ", "The flight was not saved. "}, false},
        {"a flight, written at once", false, true, {"The flight was not saved. "}, false},
        {"settings, in the background", true, false,
         {"Could not update widgets: ", "This change applies until the application quits, but it was not saved. "}, true},
        {"settings, written at once", false, false,
         {"Could not update widgets: ", "This change applies until the application quits, but it was not saved. "}, true},
    };
    // Read here first: the store may run as a user who cannot read this build's folder.
    (void)AppLanguage::english().text("Orvessa");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness h;
        const FlightPlan flight = jakartaToJeddah(h.clock.current + 86400);
        if (c.background) {
            h.backgroundWrites = std::chrono::milliseconds(0);
        }
        h.storePreferences(manualPreferences());
        const std::filesystem::path folder = h.folder.path();
        std::string expected;
        for (const std::string& lead : c.leads) {
            expected += lead + "Could not create a file in " + folder.string() + ": Permission denied.\n";
        }
        expected += c.kept ? "kept" : "not kept";
        // Permissions do not bind the superuser (as whom CI runs): there the store runs as an ordinary user.
        const std::string outcome = storage_test::asOrdinaryUser(
            [&] {
                auto store = h.makeStore();
                h.finishWrites();
                // From here on the folder takes no new file, the settings' and the widgets' alike.
                std::filesystem::permissions(folder, std::filesystem::perms::owner_read
                                                         | std::filesystem::perms::owner_exec);
                if (c.flight) {
                    store->saveFlight(flight, true);
                } else {
                    AppPreferences changed = store->preferences();
                    changed.advanceMinutes = 7;
                    store->setPreferences(changed);
                    store->savePreferences();
                }
                h.finishWrites();
                std::vector<std::string> told = store->errors();
                std::sort(told.begin(), told.end());
                std::string result;
                for (const std::string& error : told) {
                    result += error + "\n";
                }
                const bool kept = c.flight ? store->savedFlight().has_value() : store->preferences().advanceMinutes == 7;
                return result + (kept ? "kept" : "not kept");
            },
            {folder, h.standard().file()});
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        EXPECT_EQ(outcome, expected);
    }
}

// A change of the settings that the disk refused applies until the application quits, and the widgets
// follow it meanwhile; quitting writes their record once more from the stored settings and reloads them,
// so that they show what the next start will. A quit with nothing refused leaves the record alone.
TEST_F(AppStoreCore, QuittingAfterARefusedChangeBringsTheWidgetsBackToTheStoredSettings)
{
    const struct {
        const char* name;
        bool background;
        bool refused;
        std::string expected; // the widgets' place while running, then after the quit
    } cases[] = {
        {"written at once", false, true, "Makkah | after quitting: Jakarta, reloaded"},
        {"in the background", true, true, "Makkah | after quitting: Jakarta, reloaded"},
        {"nothing refused", true, false, "Makkah | after quitting: Makkah, not reloaded"},
    };
    (void)AppLanguage::english().text("Orvessa");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness h;
        if (c.background) {
            h.backgroundWrites = std::chrono::milliseconds(0);
        }
        const std::filesystem::path settings = h.settingsFolderOfTheirOwn();
        h.storePreferences(manualPreferences());
        const std::string outcome = storage_test::asOrdinaryUser(
            [&] {
                auto store = h.makeStore();
                h.finishWrites();
                if (c.refused) {
                    std::filesystem::permissions(settings, std::filesystem::perms::owner_read
                                                               | std::filesystem::perms::owner_exec);
                }
                AppPreferences changed = store->preferences();
                changed.manualPlace = Place::makkah();
                store->setPreferences(changed);
                store->savePreferences();
                h.finishWrites();
                const auto running = SharedData::readWidget(h.group());
                const int reloads = h.widgets.reloads;
                store.reset();
                const auto after = SharedData::readWidget(h.group());
                if (!running || !after) {
                    return std::string("no record");
                }
                return running->place.name + " | after quitting: " + after->place.name
                    + (h.widgets.reloads > reloads ? ", reloaded" : ", not reloaded");
            },
            {h.folder.path(), settings, settings / "standard.plist", h.standard().file()});
        std::filesystem::permissions(settings, std::filesystem::perms::owner_all);
        EXPECT_EQ(outcome, c.expected);
        // The next start agrees.
        EXPECT_EQ(SharedData::loadPreferences(h.standard())->manualPlace->name, c.refused ? "Jakarta" : "Makkah");
    }
}

TEST_F(AppStoreCore, UnreadableOrUnusableFlightIsKeptAndBlocksSavingUntilRemoved)
{
    struct Case {
        const char* name;
        std::function<void(StoreHarness&)> prepare;
        bool preferencesToo;
    };
    const Heliq::Date now = harness.clock.current;
    const std::vector<Case> cases {
        {"bytes that do not read",
         [](StoreHarness& h) {
             h.standard().set(SharedData::flightKey, platform::PropertyListValue::data(std::string_view("[]")));
         },
         false},
        {"a plan the estimator refuses",
         [now](StoreHarness& h) { storeFlight(h, jakartaToJeddah(now, 0.1), true); }, false},
        {"both records unreadable",
         [](StoreHarness& h) {
             h.standard().set(SharedData::flightKey, platform::PropertyListValue::string("text"));
             h.standard().set(SharedData::preferencesKey, platform::PropertyListValue::data(std::string_view("1")));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness h;
        c.prepare(h);
        const auto before = h.standard().value(SharedData::flightKey);
        auto store = h.makeStore();
        EXPECT_TRUE(store->flightLoadFailed());
        EXPECT_EQ(store->loadFailed(), c.preferencesToo);
        EXPECT_EQ(store->error(), flightUnreadable);
        // Both told when both are unreadable, the flight last.
        const std::vector<std::string> told = c.preferencesToo ? std::vector {settingsUnreadable, flightUnreadable}
                                                               : std::vector {flightUnreadable};
        EXPECT_EQ(store->errors(), told);
        EXPECT_FALSE(store->savedFlight());
        EXPECT_FALSE(store->flightEstimate());

        store->saveFlight(jakartaToJeddah(now + 86400), true);
        EXPECT_FALSE(store->savedFlight());
        EXPECT_EQ(h.standard().value(SharedData::flightKey), before);

        const std::string whole = storage_test::readBytes(h.standard().file());
        store->removeFlight();
        EXPECT_FALSE(store->flightLoadFailed());
        EXPECT_FALSE(h.standard().value(SharedData::flightKey));
        EXPECT_EQ(storage_test::readBytes(h.folder.path() / "standard.plist.unreadable"), whole)
            << "removing what could not be read keeps a copy";
        store->saveFlight(jakartaToJeddah(now + 86400), true);
        EXPECT_TRUE(store->savedFlight());
    }
}

TEST_F(AppStoreCore, ASavedFlightIsEstimatedAgainAtStart)
{
    const FlightPlan plan = jakartaToJeddah(harness.clock.current + 3600);
    storeFlight(harness, plan, true);
    auto store = harness.makeStore();
    ASSERT_TRUE(store->savedFlight());
    EXPECT_EQ(store->savedFlight()->plan, plan);
    ASSERT_TRUE(store->flightEstimate());
    EXPECT_EQ(store->flightEstimate()->plan, plan);
    EXPECT_TRUE(store->activeFlight());
}

TEST_F(AppStoreCore, PreferencesOfTheEarlierReleaseComeFromTheDomainTheBuildChooses)
{
    struct Case {
        std::optional<std::string> bundleIdentifier;
        std::string domain;
    };
    const std::vector<Case> cases {
        {std::string("org.orvessa.Orvessa.preview"), "org.orvessa.PrayerTimes.preview"},
        {std::string("org.orvessa.Orvessa"), "org.orvessa.PrayerTimes"},
        {std::nullopt, "org.orvessa.PrayerTimes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.domain);
        StoreHarness h;
        h.bundleIdentifier = c.bundleIdentifier;
        const AppPreferences legacy = manualPreferences();
        h.suite(c.domain).set(SharedData::preferencesKey,
                              platform::PropertyListValue::data(SharedData::storedJSONText(legacy.toJSON())));
        auto store = h.makeStore();
        EXPECT_EQ(store->preferences(), legacy);
    }
}

TEST_F(AppStoreCore, SavingRefusesInvalidPreferencesAndWritesNothing)
{
    auto store = harness.makeStore();
    AppPreferences preferences = manualPreferences();
    preferences.manualPlace->latitude = 91;
    store->setPreferences(preferences);
    store->savePreferences();
    EXPECT_EQ(store->error(), "Check the coordinates, time zone, and calculation settings.");
    EXPECT_FALSE(harness.standard().value(SharedData::preferencesKey));
}

TEST_F(AppStoreCore, SavingStoresTheRecordAndRefreshes)
{
    auto store = harness.makeStore();
    store->setPreferences(manualPreferences());
    store->savePreferences();
    EXPECT_EQ(SharedData::loadPreferences(harness.standard()), manualPreferences());
    ASSERT_TRUE(store->schedule());
    EXPECT_EQ(store->schedule()->place, manualJakarta());
    EXPECT_NE(store->hijriText(), "—");
}

TEST_F(AppStoreCore, SavingToAFolderThatRefusesWritesReportsIt)
{
    auto store = harness.makeStore();
    std::filesystem::create_directory(harness.folder.path() / "standard.plist");
    store->setPreferences(manualPreferences());
    store->savePreferences();
    ASSERT_TRUE(store->error());
    EXPECT_FALSE(store->schedule());
}

// A save of the settings or of the flight that the disk refuses is told in the user's language, the
// folder's path and the system's reason included. Here the settings file is a link into a folder that is
// gone (a removed folder of shared settings, a disk not mounted).
TEST_F(AppStoreCore, ASaveTheDiskRefusesIsToldInTheUsersLanguage)
{
    auto store = harness.makeStore();
    harness.settle();
    const std::filesystem::path gone = harness.folder.path() / "gone";
    std::filesystem::remove(harness.folder.path() / "standard.plist");
    std::filesystem::create_symlink(gone / "standard.plist", harness.folder.path() / "standard.plist");
    const struct {
        AppLanguage language;
        std::string told;
        std::string settingsKept; // before it, for the settings, which stay changed until quitting
        std::string flightNotSaved;
    } cases[] = {
        {AppLanguage::english(), "Could not open the folder " + gone.string() + ": No such file or folder.",
         "This change applies until the application quits, but it was not saved. ", "The flight was not saved. "},
        {AppLanguage::indonesian(), "Tidak dapat membuka folder " + gone.string() + ": Berkas atau folder tidak ditemukan.",
         "Perubahan ini berlaku sampai aplikasi ditutup, tetapi tidak tersimpan. ", "Penerbangan tidak disimpan. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.rawValue());
        AppPreferences preferences = manualPreferences();
        preferences.language = c.language;
        store->setPreferences(preferences);
        store->setError(std::nullopt);
        store->savePreferences();
        EXPECT_EQ(store->error(), c.settingsKept + c.told);

        store->setError(std::nullopt);
        store->saveFlight(jakartaToJeddah(harness.clock.current + 86400), true);
        EXPECT_EQ(store->error(), c.flightNotSaved + c.told);
        EXPECT_FALSE(store->savedFlight());
    }
}

TEST_F(AppStoreCore, ResetClearsTheErrorAndStoresTheDefaults)
{
    harness.storePreferences(manualPreferences());
    auto store = harness.makeStore();
    store->setError(std::string("earlier"));
    store->resetSettings();
    EXPECT_FALSE(store->error());
    EXPECT_EQ(SharedData::loadPreferences(harness.standard()), AppPreferences());
}

TEST_F(AppStoreCore, DerivedPlaceFollowsAnActiveFlight)
{
    const Heliq::Date departure = harness.clock.current + 3600;
    const FlightPlan plan = jakartaToJeddah(departure);
    const Place cgk = plan.departureAirport.place();
    const Place jed = plan.arrivalAirport.place();
    const Place home = Place::makkah();

    struct Case {
        const char* name;
        bool automatic;  // automatic location without a fix: no selected place
        double at;       // seconds after departure
        std::optional<Place> place;
        bool inFlight;
    };
    const double arrival = plan.arrival - departure;
    const std::vector<Case> cases {
        {"no fix, before departure", true, -1, cgk, false},
        {"no fix, at departure", true, 0, cgk, true},
        {"no fix, a second before arrival", true, arrival - 1, cgk, true},
        {"no fix, at arrival", true, arrival, jed, false},
        {"manual place, before departure", false, -60, home, false},
        {"manual place, airborne", false, 60, home, true},
        {"manual place, at arrival", false, arrival, jed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness h;
        h.clock.current = harness.clock.current;
        AppPreferences preferences = manualPreferences(home);
        preferences.automaticLocation = c.automatic;
        h.storePreferences(preferences);
        storeFlight(h, plan, true);
        auto store = h.makeStore();
        h.clock.current = departure + c.at;
        store->refresh();
        EXPECT_EQ(store->effectivePlace(), c.place);
        EXPECT_EQ(store->inFlightEstimate().has_value(), c.inFlight);
        EXPECT_EQ(store->schedule().has_value(), !c.inFlight);
        if (c.inFlight) {
            EXPECT_EQ(store->hijriText(), "—");
        }
        const bool landed = c.at >= arrival;
        EXPECT_EQ(store->effectivePreferences().adjustments.empty(), true);
        if (landed) {
            EXPECT_EQ(store->effectivePreferences(), plan.calculationPreferences(preferences));
        } else {
            EXPECT_EQ(store->effectivePreferences(), preferences);
        }
    }
}

TEST_F(AppStoreCore, AnInactiveFlightChangesNothing)
{
    harness.storePreferences(manualPreferences());
    storeFlight(harness, jakartaToJeddah(harness.clock.current - 3600), false);
    auto store = harness.makeStore();
    EXPECT_TRUE(store->flightEstimate());
    EXPECT_FALSE(store->activeFlight());
    EXPECT_FALSE(store->inFlightEstimate());
    EXPECT_EQ(store->effectivePlace(), manualJakarta());
}

TEST_F(AppStoreCore, MessagesAreTranslatedWhenShownAndCountsAlwaysGoThroughThePlural)
{
    auto store = harness.makeStore();
    const AppMessage one {"queued.reminders", {}, 1};
    const std::string english = store->messageText(one);
    EXPECT_EQ(english, AppLanguage::english().plural("queued.reminders", 1));
    EXPECT_NE(english, "queued.reminders");

    AppPreferences preferences = store->preferences();
    preferences.language = AppLanguage::indonesian();
    store->setPreferences(preferences);
    EXPECT_EQ(store->messageText(one), AppLanguage::indonesian().plural("queued.reminders", 1));
    EXPECT_EQ(store->reminderText(), AppLanguage::indonesian().text("Reminders are off."));
    EXPECT_EQ(store->messageText(AppMessage {"System location · ±{accuracy} m", {{"accuracy", "65"}}}),
              AppLanguage::indonesian().text("System location · ±{accuracy} m", {{"accuracy", "65"}}));
}

TEST_F(AppStoreCore, EveryChangeIsAnnounced)
{
    auto store = harness.makeStore();
    int announcements = 0;
    QObject::connect(store.get(), &AppStore::changed, [&] { ++announcements; });
    store->setError(std::string("x"));
    EXPECT_GE(announcements, 1);
    const int before = announcements;
    store->setPreferences(manualPreferences());
    EXPECT_GT(announcements, before);
}

TEST_F(AppStoreCore, TheMenuBarTitleNamesTheNextPrayer)
{
    harness.storePreferences(manualPreferences());
    auto store = harness.makeStore();
    ASSERT_TRUE(store->next());
    const std::string title = store->menuBarTitle();
    EXPECT_EQ(title.rfind(PrayerCore::title(store->next()->prayer, AppLanguage::english()) + " ", 0), 0u) << title;
    EXPECT_EQ(title.back(), ')');

    storeFlight(harness, jakartaToJeddah(harness.clock.current - 60), true);
    auto flying = harness.makeStore();
    ASSERT_TRUE(flying->inFlightEstimate());
    const std::string onBoard = flying->menuBarTitle();
    EXPECT_NE(onBoard.find("GMT ("), std::string::npos) << onBoard;
}

TEST_F(AppStoreCore, CallbacksAfterTheStoreIsGoneDoNothing)
{
    auto store = harness.makeStore();
    auto fire = harness.observers.handlers.at(platform::SystemEvent::clockChanged);
    fire();  // queued on the executor
    store.reset();
    harness.executor.runAll();
    EXPECT_TRUE(harness.observers.handlers.empty());
    EXPECT_FALSE(harness.timers.fire);
}
