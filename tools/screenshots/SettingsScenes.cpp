// Scenes of the settings form, the Locations screen, the timetable (a Gregorian and a Hijri month) and
// the Ramadan screen.
#include "tools/screenshots/ScreenshotScenes.hpp"

#include "app/views/settings/LocationsView.hpp"
#include "app/views/timetables/RamadanView.hpp"
#include "app/views/settings/SettingsView.hpp"
#include "app/views/timetables/TimetableView.hpp"
#include "services/desktop/Gazetteer.hpp"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace {

using namespace Screenshots;
using PrayerCore::AppPreferences;
using PrayerCore::CalculationProfile;
using PrayerCore::Place;

ORVESSA_SCREENSHOT_SCENE("settings-form", QSize(640, 1500), [](SceneContext& c) -> std::unique_ptr<QWidget> {
    AppPreferences preferences = c.preferences();
    preferences.profile = CalculationProfile::custom;
    preferences.fajrAngle = 18.5;
    preferences.adjustments = {{"fajr", 3}, {"maghrib", -5}};
    preferences.hijriAdjustment = 1;
    auto view = std::make_unique<Orvessa::SettingsView>(c.store(preferences));
    // Open the minute adjustments so that their rows are in the picture.
    if (auto* disclosure = view->findChild<QToolButton*>("adjustmentsDisclosure")) {
        disclosure->setChecked(true);
    }
    return view;
});

ORVESSA_SCREENSHOT_SCENE("settings-kemenag", QSize(640, 720), [](SceneContext& c) -> std::unique_ptr<QWidget> {
    return std::make_unique<Orvessa::SettingsView>(c.store(c.preferences()));
});

// A test notification on its way, sent from the keyboard: its button busy, and still where the focus is.
ORVESSA_SCREENSHOT_SCENE("settings-test-running", QSize(640, 720), [](SceneContext& c) -> std::unique_ptr<QWidget> {
    c.harness.notifications.center.answersLate = true;
    auto view = std::make_unique<Orvessa::SettingsView>(c.store(c.preferences()));
    auto* send = view->findChild<QPushButton*>("sendTestNotification");
    auto* scroll = view->findChild<QScrollArea*>();
    if (send != nullptr && scroll != nullptr) {
        send->click();
        c.harness.executor.runAll();
        // Once the window shows and is active: the focus as the Tab key leaves it, the button in sight.
        QTimer::singleShot(0, send, [send, scroll] {
            send->activateWindow();
            QCoreApplication::processEvents();
            send->setFocus(Qt::TabFocusReason);
            send->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            scroll->ensureWidgetVisible(send, 0, 200);
        });
    }
    return view;
});

// The display adjustment stepped to its top from the keyboard: "+" unavailable, and still where the focus
// is; the advance reminder's "−" at its bottom, unavailable without the focus.
ORVESSA_SCREENSHOT_SCENE("settings-stepper-at-end", QSize(640, 720), [](SceneContext& c) -> std::unique_ptr<QWidget> {
    AppPreferences preferences = c.preferences();
    preferences.hijriAdjustment = 2;
    preferences.advanceMinutes = 0;
    auto view = std::make_unique<Orvessa::SettingsView>(c.store(preferences));
    QWidget* stepper = view->findChild<QWidget*>("hijriAdjustment");
    auto* up = stepper != nullptr ? stepper->findChild<QToolButton*>("increment") : nullptr;
    auto* scroll = view->findChild<QScrollArea*>();
    if (up != nullptr && scroll != nullptr) {
        QTimer::singleShot(0, up, [up, scroll] {
            up->activateWindow();
            QCoreApplication::processEvents();
            up->setFocus(Qt::TabFocusReason);
            up->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            scroll->ensureWidgetVisible(up, 0, 200);
        });
    }
    return view;
});

ORVESSA_SCREENSHOT_SCENE("locations", QSize(680, 1040), [](SceneContext& c) -> std::unique_ptr<QWidget> {
    AppPreferences preferences = c.preferences();
    preferences.savedPlaces = {Place::jakarta(), Place::makkah()};
    Orvessa::AppStore& store = c.store(preferences);
    auto view = std::make_unique<Orvessa::LocationsView>(store);
    if (auto* query = view->findChild<QLineEdit*>("query")) {
        query->setText("Bandung");
    }
    if (auto* name = view->findChild<QLineEdit*>("name")) {
        name->setText("Masjid Istiqlal");
    }
    return view;
});

// Saved places that share a name, told apart by their coordinates.
ORVESSA_SCREENSHOT_SCENE("locations-twins", QSize(680, 1040), [](SceneContext& c) -> std::unique_ptr<QWidget> {
    return std::make_unique<Orvessa::LocationsView>(c.store(c.twinPreferences()));
});

// The answer of the shipped gazetteer to a search, in the rendering's language.
ORVESSA_SCREENSHOT_SCENE("locations-results", QSize(680, 1040), [](SceneContext& c) -> std::unique_ptr<QWidget> {
    Orvessa::AppStore& store = c.store(c.preferences());
    auto view = std::make_unique<Orvessa::LocationsView>(store);
    auto* query = view->findChild<QLineEdit*>("query");
    auto* search = view->findChild<QPushButton*>("search");
    if (query != nullptr && search != nullptr) {
        query->setText("Medina");
        search->click();
        c.harness.executor.runAll();
        if (!c.harness.geocoder.searches.empty()) {
            const platform::Gazetteer gazetteer(ORVESSA_SOURCE_DIR "/app/resources/Gazetteer.bin");
            std::vector<platform::Placemark> found = gazetteer.search("Medina", c.harness.geocoder.locales.front());
            found.resize(std::min<std::size_t>(found.size(), 8));
            c.harness.geocoder.answerSearch(0, std::move(found));
            c.harness.executor.runAll();
        }
    }
    return view;
});

ORVESSA_SCREENSHOT_SCENE("timetable-gregorian", QSize(900, 760), [](SceneContext& c) -> std::unique_ptr<QWidget> {
    return std::make_unique<Orvessa::TimetableView>(c.store(c.preferences()), false);
});

ORVESSA_SCREENSHOT_SCENE("timetable-hijri", QSize(900, 760), [](SceneContext& c) -> std::unique_ptr<QWidget> {
    auto view = std::make_unique<Orvessa::TimetableView>(c.store(c.preferences()), false);
    view->setCalendarType(PrayerCore::TimetableCalendar::hijri);
    return view;
});

ORVESSA_SCREENSHOT_SCENE("timetable-no-place", QSize(900, 600), [](SceneContext& c) -> std::unique_ptr<QWidget> {
    return std::make_unique<Orvessa::TimetableView>(c.store(c.preferences(std::nullopt)), false);
});

ORVESSA_SCREENSHOT_SCENE("ramadan", QSize(900, 820), [](SceneContext& c) -> std::unique_ptr<QWidget> {
    return std::make_unique<Orvessa::RamadanView>(c.store(c.preferences()));
});

} // namespace
