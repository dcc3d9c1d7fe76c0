// The store on defaults that write in the background, as in the application: the interface never waits
// for the disk, failures still reach the alert, the widgets reload only once their record is written,
// and the store waits for its writes when it goes.
#include "tests/app/state/AppStoreFakes.hpp"

#include "tests/platform/storage/OrdinaryUser.hpp"

#include <gtest/gtest.h>

#include <future>
#include <memory>

using namespace AppStoreTesting;

namespace {

constexpr std::chrono::milliseconds slowSync(200);

std::optional<AppPreferences> storedPreferences(const StoreHarness& harness)
{
    // A domain of its own reads the file as it is on the disk, not the store's changes in flight.
    return SharedData::loadPreferences(harness.standard());
}

// Keeps a writer busy until released, so that the test sees what the interface did meanwhile. The write
// owns what it waits on: it may still be leaving after the holder has been released and gone.
class HeldWriter {
public:
    explicit HeldWriter(platform::BackgroundWriter& writer)
    {
        auto entered = std::make_shared<std::promise<void>>();
        auto hasEntered = entered->get_future();
        writer.submit([entered, released = released_.get_future().share()] {
            entered->set_value();
            released.wait();
        });
        hasEntered.wait();
    }
    ~HeldWriter() { release(); }
    void release()
    {
        if (!released) {
            released = true;
            released_.set_value();
        }
    }

private:
    std::promise<void> released_;
    bool released = false;
};

class AppStoreBackgroundWrites : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        harness.storePreferences(manualPreferences());
        harness.backgroundWrites = slowSync;
    }
    StoreHarness harness;
};

} // namespace

TEST_F(AppStoreBackgroundWrites, ABurstOfSettingsChangesReturnsAtOnceAndTheFileEndsWithTheLast)
{
    auto store = harness.makeStore();
    harness.settle();
    const auto& profiles = allCases<CalculationProfile>();
    AppPreferences preferences = store->preferences();
    {
        HeldWriter held(*harness.standardWriter);
        for (std::size_t step = 1; step <= profiles.size(); ++step) {
            preferences.profile = profiles[step % profiles.size()];
            preferences.advanceMinutes = std::int64_t(step);
            store->setPreferences(preferences);
            store->savePreferences();
        }
        // Every save came back while the disk was still busy: the file holds the record from before, the
        // store and its defaults hold the last one.
        EXPECT_EQ(storedPreferences(harness), manualPreferences());
        EXPECT_EQ(SharedData::loadPreferences(*harness.backgroundStandard), preferences);
        EXPECT_EQ(store->preferences(), preferences);
        ASSERT_TRUE(store->schedule());
        EXPECT_FALSE(store->error());
    }
    harness.standardWriter->flush();
    EXPECT_EQ(storedPreferences(harness), preferences);
    harness.settle();
    EXPECT_FALSE(store->error());
}

TEST_F(AppStoreBackgroundWrites, AFailedWriteStillReachesTheAlert)
{
    auto store = harness.makeStore();
    harness.settle();
    // Something that is not a file takes the settings' place after the save was taken (a file already
    // unreadable then is refused at once, as unreadable settings): the write fails on the writer's thread.
    const auto file = harness.folder.path() / "standard.plist";
    AppPreferences preferences = manualPreferences();
    preferences.advanceMinutes = 3;
    {
        HeldWriter held(*harness.standardWriter);
        store->setPreferences(preferences);
        store->savePreferences();
        EXPECT_FALSE(store->error());
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
    }
    harness.standardWriter->flush();
    harness.settle();
    // Told from its parts, the path and the system's reason included, as the alert shows it, after what
    // became of the change.
    EXPECT_EQ(store->error(), "This change applies until the application quits, but it was not saved. Could not read "
                                  + file.string() + ": It is a folder, not a file. It was left as it is.");
    // What the disk holds is what the defaults say again.
    EXPECT_FALSE(harness.backgroundStandard->value(SharedData::preferencesKey));
}

// A flight is taken at once and written in the background. When the disk refuses it, the alert says it
// was not saved (or not removed), and the store goes back to the flight the next start will find, so
// that the planner and the widgets show what is kept.
TEST_F(AppStoreBackgroundWrites, AFlightTheDiskRefusesIsToldAndTheStoredOneComesBack)
{
    const struct {
        const char* name;
        bool remove;
        std::string lead;
    } cases[] = {
        {"a new flight, in flight mode", false, "The flight was not saved. "},
        {"the saved flight removed", true, "The flight was not removed. "},
    };
    (void)AppLanguage::english().text("Orvessa");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness h;
        h.backgroundWrites = std::chrono::milliseconds(0);
        const std::filesystem::path settings = h.settingsFolderOfTheirOwn();
        h.storePreferences(manualPreferences());
        const FlightPlan stored = jakartaToJeddah(h.clock.current + 86400);
        const FlightPlan refused = jakartaToJeddah(h.clock.current + 2 * 86400);
        h.standard().set(SharedData::flightKey, platform::PropertyListValue::data(SharedData::storedJSONText(
                                                    SavedFlight {stored, false}.toJSON())));
        const std::string outcome = storage_test::asOrdinaryUser(
            [&] {
                auto store = h.makeStore();
                h.finishWrites();
                std::filesystem::permissions(settings, std::filesystem::perms::owner_read
                                                           | std::filesystem::perms::owner_exec);
                if (c.remove) {
                    store->removeFlight();
                } else {
                    store->saveFlight(refused, true);
                }
                // Taken before the disk answers.
                std::string result = store->savedFlight() ? "taken: " + store->savedFlight()->plan.id.uuidString()
                                                          : std::string("taken: none");
                h.finishWrites();
                result += " | " + store->error().value_or("no error");
                result += store->savedFlight() ? " | then: " + store->savedFlight()->plan.id.uuidString()
                                                : std::string(" | then: none");
                const auto record = SharedData::readWidget(h.group());
                result += record && !record->flight ? " | widgets without a flight" : " | widgets otherwise";
                return result;
            },
            {h.folder.path(), settings, settings / "standard.plist", h.standard().file()});
        std::filesystem::permissions(settings, std::filesystem::perms::owner_all);
        EXPECT_EQ(outcome, std::string("taken: ") + (c.remove ? "none" : refused.id.uuidString()) + " | " + c.lead
                               + "Could not create a file in " + settings.string() + ": Permission denied. | then: "
                               + stored.id.uuidString() + " | widgets without a flight");
        // The next start finds the same flight.
        EXPECT_EQ(SharedData::loadFlight(h.standard()), (SavedFlight {stored, false}));
    }
}

TEST_F(AppStoreBackgroundWrites, AFailedWidgetRecordIsReportedAsSuchAndReloadsNothing)
{
    auto store = harness.makeStore();
    // The record of the first refresh is written (and its reload counted) before the folder takes its place.
    harness.groupWriter->flush();
    harness.settle();
    const int reloads = harness.widgets.reloads;
    std::filesystem::remove(harness.folder.path() / "group.plist");
    std::filesystem::create_directory(harness.folder.path() / "group.plist");
    store->refresh();
    harness.groupWriter->flush();
    harness.settle();
    EXPECT_EQ(store->error(), "Could not update widgets: Could not read " + (harness.folder.path() / "group.plist").string()
                                  + ": It is a folder, not a file. It was left as it is.");
    EXPECT_EQ(harness.widgets.reloads, reloads);
}

TEST_F(AppStoreBackgroundWrites, TheWidgetsReloadOnlyOnceTheirRecordIsWritten)
{
    auto store = harness.makeStore();
    // The first refresh's record is written and its reload counted before the count is taken.
    harness.groupWriter->flush();
    harness.settle();
    const int reloads = harness.widgets.reloads;
    {
        HeldWriter held(*harness.groupWriter);
        harness.clock.current = harness.clock.current + 3600;
        store->refresh();
        harness.settle();
        EXPECT_EQ(harness.widgets.reloads, reloads);
    }
    harness.groupWriter->flush();
    harness.settle();
    EXPECT_GT(harness.widgets.reloads, reloads);
    const auto record = SharedData::readWidget(harness.group());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->updatedAt, harness.clock.current);
}

TEST_F(AppStoreBackgroundWrites, QuittingWaitsForTheWritesInFlight)
{
    auto store = harness.makeStore();
    harness.settle();
    AppPreferences preferences = manualPreferences();
    preferences.advanceMinutes = 7;
    {
        HeldWriter held(*harness.standardWriter);
        store->setPreferences(preferences);
        store->savePreferences();
        EXPECT_NE(storedPreferences(harness), preferences) << "the write waits behind the held one";
    }
    // Released, the save still has a slow disk's time ahead of it when the store goes.
    store.reset();
    EXPECT_EQ(storedPreferences(harness), preferences);
    EXPECT_TRUE(SharedData::readWidget(harness.group()));
}
