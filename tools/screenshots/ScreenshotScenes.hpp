#pragma once

// The screens of the screenshot set. Each source file of this folder registers its scenes with
// ORVESSA_SCREENSHOT_SCENE; the program renders every scene in English and Indonesian, light and dark,
// plus a right-to-left and a double-density rendering, into the folder it is given.
#include "tests/app/state/AppStoreFakes.hpp"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Screenshots {

// What a scene gets: a fresh store harness (fixed clock, temporary records) and the language of this
// rendering. The scene stores preferences and flights in the harness as it needs, then asks for the store.
class SceneContext {
public:
    explicit SceneContext(PrayerCore::AppLanguage language) : language_(std::move(language)) {}

    AppStoreTesting::StoreHarness harness;
    // A real notification center for the store instead of the harness's double (set it in the harness
    // too); kept here until the store is gone.
    std::unique_ptr<platform::UserNotificationCenter> notificationCenter;
    const PrayerCore::AppLanguage& language() const { return language_; }

    // Preferences with this rendering's language and a manual place (Jakarta unless given).
    PrayerCore::AppPreferences preferences(std::optional<PrayerCore::Place> place = PrayerCore::Place::jakarta()) const
    {
        PrayerCore::AppPreferences result;
        result.language = language_;
        result.automaticLocation = !place.has_value();
        result.manualPlace = place;
        return result;
    }
    // Preferences with two saved places of one name, the first of them in use, and Jakarta.
    PrayerCore::AppPreferences twinPreferences() const
    {
        const PrayerCore::Place bandung {PrayerCore::UUID::random(), "Bandung, West Java, Indonesia", -6.92222,
                                         107.60694, "Asia/Jakarta"};
        PrayerCore::Place garut = bandung;
        garut.id = PrayerCore::UUID::random();
        garut.latitude = -7.3993;
        garut.longitude = 108.2607;
        PrayerCore::AppPreferences result = preferences(bandung);
        result.savedPlaces = {bandung, garut, PrayerCore::Place::jakarta()};
        return result;
    }
    // The store on the harness, created on first call; pass the preferences to store first.
    Orvessa::AppStore& store(const std::optional<PrayerCore::AppPreferences>& stored = std::nullopt)
    {
        if (!store_) {
            if (stored) {
                harness.storePreferences(*stored);
            }
            harness.location.status = static_cast<int>(platform::LocationAuthorizationStatus::denied);
            store_ = harness.makeStore();
            harness.settle();
        }
        return *store_;
    }

private:
    PrayerCore::AppLanguage language_;
    std::unique_ptr<Orvessa::AppStore> store_;
};

struct Scene {
    std::string name;  // file name stem, e.g. "main-today"
    QSize size;        // the window size to render at
    std::function<std::unique_ptr<QWidget>(SceneContext&)> build;
};

std::vector<Scene>& scenes();

struct SceneRegistration {
    explicit SceneRegistration(Scene scene) { scenes().push_back(std::move(scene)); }
};

} // namespace Screenshots

#define ORVESSA_SCREENSHOT_CONCAT2(a, b) a##b
#define ORVESSA_SCREENSHOT_CONCAT(a, b) ORVESSA_SCREENSHOT_CONCAT2(a, b)
// ORVESSA_SCREENSHOT_SCENE("main-today", QSize(1020, 740), [](Screenshots::SceneContext& c) { ... });
#define ORVESSA_SCREENSHOT_SCENE(...)                                                                              \
    static const Screenshots::SceneRegistration ORVESSA_SCREENSHOT_CONCAT(sceneRegistration, __LINE__)             \
    {                                                                                                              \
        Screenshots::Scene { __VA_ARGS__ }                                                                         \
    }
