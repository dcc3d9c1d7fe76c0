// The application shell's screens: the main window on Today (with a place, without one, before a flight
// and during one), on Qibla, the location prompt on its own, and the tray panel; and the screens that
// show the place's name with a very long one.
#include "tools/screenshots/ScreenshotScenes.hpp"

#include "app/views/settings/LocationsView.hpp"
#include "app/views/shell/AppAlert.hpp"
#include "app/views/shell/LocationPrompt.hpp"
#include "app/views/shell/MainView.hpp"
#include "app/views/shell/MenuView.hpp"
#include "app/views/style/ViewStyle.hpp"
#include "app/views/timetables/TimetableView.hpp"

#include "PrayerCore/Flight/AirportCatalog.hpp"
#include "PrayerCore/Flight/SavedFlight.hpp"
#include "PrayerCore/Sharing/SharedData.hpp"
#include "services/desktop/DesktopNotificationCenter.hpp"
#include "services/desktop/Gazetteer.hpp"
#include "tests/services/desktop/notifications/NotificationTestSupport.hpp"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace {

using Screenshots::SceneContext;

// A flight from Jakarta to Jeddah, active, that took off `hoursAgo` hours before the scene's clock.
void storeFlight(SceneContext& c, double hoursAgo)
{
    PrayerCore::FlightPlan plan;
    plan.id = PrayerCore::UUID::random();
    plan.departureAirport = *PrayerCore::AirportCatalog::airport("CGK");
    plan.arrivalAirport = *PrayerCore::AirportCatalog::airport("JED");
    plan.departure = c.harness.clock.current - hoursAgo * 3600;
    plan.arrival = plan.departure + 9.5 * 3600;
    c.harness.standard().set(PrayerCore::SharedData::flightKey,
                             platform::PropertyListValue::data(PrayerCore::SharedData::storedJSONText(
                                 PrayerCore::SavedFlight {plan, true}.toJSON())));
}

// The main window's content in a window that carries the tint, as the application shows it.
std::unique_ptr<QWidget> mainWindow(Orvessa::AppStore& store, std::optional<Orvessa::AppSection> section = std::nullopt)
{
    auto window = std::make_unique<QWidget>();
    window->setProperty(Orvessa::ViewStyle::tintedWindowProperty, true);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new Orvessa::MainView(store, window.get());
    layout->addWidget(view);
    if (section) {
        view->setSelected(*section);
    }
    return window;
}

ORVESSA_SCREENSHOT_SCENE("shell-main-today", QSize(1020, 740),
                         [](SceneContext& c) { return mainWindow(c.store(c.preferences())); });

ORVESSA_SCREENSHOT_SCENE("shell-main-today-noplace", QSize(1020, 740),
                         [](SceneContext& c) { return mainWindow(c.store(c.preferences(std::nullopt))); });

ORVESSA_SCREENSHOT_SCENE("shell-main-today-flight", QSize(1020, 740), [](SceneContext& c) {
    storeFlight(c, 3);
    return mainWindow(c.store(c.preferences()));
});

ORVESSA_SCREENSHOT_SCENE("shell-main-today-scheduled", QSize(1020, 740), [](SceneContext& c) {
    storeFlight(c, -20);
    return mainWindow(c.store(c.preferences()));
});

ORVESSA_SCREENSHOT_SCENE("shell-main-today-twins", QSize(1020, 740),
                         [](SceneContext& c) { return mainWindow(c.store(c.twinPreferences())); });

ORVESSA_SCREENSHOT_SCENE("shell-main-qibla", QSize(1020, 740), [](SceneContext& c) {
    return mainWindow(c.store(c.preferences()), Orvessa::AppSection::qibla);
});

ORVESSA_SCREENSHOT_SCENE("shell-main-minimum", QSize(850, 620), [](SceneContext& c) {
    return mainWindow(c.store(c.preferences()), Orvessa::AppSection::qibla);
});

ORVESSA_SCREENSHOT_SCENE("shell-location-prompt", QSize(640, 560), [](SceneContext& c) {
    auto window = std::make_unique<QWidget>();
    window->setProperty(Orvessa::ViewStyle::tintedWindowProperty, true);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Orvessa::LocationPrompt(c.store(c.preferences(std::nullopt)), window.get()));
    return window;
});

std::unique_ptr<QWidget> panel(Orvessa::AppStore& store)
{
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Orvessa::MenuView(store, window.get()));
    layout->addStretch(1);
    return window;
}

ORVESSA_SCREENSHOT_SCENE("shell-menu-panel", QSize(320, 430),
                         [](SceneContext& c) { return panel(c.store(c.preferences())); });

ORVESSA_SCREENSHOT_SCENE("shell-menu-panel-twins", QSize(320, 430),
                         [](SceneContext& c) { return panel(c.store(c.twinPreferences())); });

ORVESSA_SCREENSHOT_SCENE("shell-menu-panel-flight", QSize(320, 300), [](SceneContext& c) {
    storeFlight(c, 3);
    return panel(c.store(c.preferences()));
});

ORVESSA_SCREENSHOT_SCENE("shell-menu-panel-noplace", QSize(320, 140),
                         [](SceneContext& c) { return panel(c.store(c.preferences(std::nullopt))); });

// The application's alert open over `window`, drawn on a plain background.
std::unique_ptr<QWidget> alertPicture(QWidget& window)
{
    auto* box = window.findChild<QMessageBox*>(QStringLiteral("appAlert"));
    auto picture = std::make_unique<QLabel>();
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (box) {
        picture->setPixmap(box->grab());
    }
    return picture;
}

// The application's alert as it opens over the main window, drawn on a plain background.
ORVESSA_SCREENSHOT_SCENE("shell-alert", QSize(560, 220), [](SceneContext& c) {
    Orvessa::AppStore& store = c.store(c.preferences());
    auto window = mainWindow(store);
    window->resize(1020, 740);
    new Orvessa::AppAlert(store, *window);
    window->show();
    store.setError(std::string("Approve launch at login in System Settings → General → Login Items."));
    QApplication::processEvents();
    return alertPicture(*window);
});

// The alert of an export to a folder that is not there (a disk not mounted), from the timetable's button.
ORVESSA_SCREENSHOT_SCENE("shell-alert-export-failed", QSize(560, 220), [](SceneContext& c) {
    Orvessa::AppStore& store = c.store(c.preferences());
    auto window = mainWindow(store, Orvessa::AppSection::timetable);
    window->resize(1020, 740);
    new Orvessa::AppAlert(store, *window);
    window->show();
    QApplication::processEvents();
    if (auto* timetable = window->findChild<Orvessa::TimetableView*>()) {
        timetable->setSaveLocationChooser([](QWidget*, const QString&, Orvessa::TimetableView::ExportKind) {
            return std::optional<QString>(QStringLiteral("/media/orvessa-disk/Prayer-Times.csv"));
        });
        if (auto* button = timetable->findChild<QPushButton*>(QStringLiteral("exportCSV"))) {
            button->click();
        }
    }
    QApplication::processEvents();
    return alertPicture(*window);
});

// The alert of reminders that cannot be kept: a folder stands where their file goes.
ORVESSA_SCREENSHOT_SCENE("shell-alert-reminders-failed", QSize(560, 220), [](SceneContext& c) {
    const std::filesystem::path folder = c.harness.folder.path() / "orvessa";
    std::filesystem::create_directories(folder / "pending-notifications.json");
    c.notificationCenter = std::make_unique<platform::DesktopNotificationCenter>(
        c.harness.clock, folder, std::make_unique<notification_test::FakeDeliverer>(),
        std::make_unique<notification_test::FakeAlarm>());
    c.harness.notificationCenter = c.notificationCenter.get();
    PrayerCore::AppPreferences preferences = c.preferences();
    preferences.notificationsEnabled = true;
    Orvessa::AppStore& store = c.store(preferences);
    const std::optional<std::string> error = store.error();
    auto window = mainWindow(store);
    window->resize(1020, 740);
    new Orvessa::AppAlert(store, *window);
    window->show();
    store.setError(std::nullopt);
    store.setError(error);
    QApplication::processEvents();
    return alertPicture(*window);
});

// ---- a long place name ----
// The longest names of the shipped gazetteer, as a search names them in the rendering's language, at the
// smallest sizes: the main window at its minimum, the tray panel at its width.

// "Santa Cruz de la Sierra, Santa Cruz Department, Bolivia" and one of the two longest names.
std::vector<PrayerCore::Place> longPlaces(const SceneContext& c)
{
    const platform::Gazetteer gazetteer(ORVESSA_SOURCE_DIR "/app/resources/Gazetteer.bin");
    std::vector<PrayerCore::Place> places;
    for (const char* query : {"Santa Cruz de la Sierra", "Poselok Turisticheskogo pansionata"}) {
        const std::vector<platform::Placemark> found = gazetteer.search(query, c.language().locale());
        if (!found.empty()) {
            if (auto place = Orvessa::LocationsView::place(found.front())) {
                places.push_back(*place);
            }
        }
    }
    return places;
}

// Preferences whose place in use is the longest name, with both long names saved.
PrayerCore::AppPreferences longNamePreferences(const SceneContext& c)
{
    const std::vector<PrayerCore::Place> places = longPlaces(c);
    PrayerCore::AppPreferences preferences = c.preferences(places.empty() ? PrayerCore::Place::jakarta() : places.back());
    preferences.savedPlaces = places;
    return preferences;
}

ORVESSA_SCREENSHOT_SCENE("long-name-menu-panel", QSize(320, 430),
                         [](SceneContext& c) { return panel(c.store(longNamePreferences(c))); });

ORVESSA_SCREENSHOT_SCENE("long-name-main-today", QSize(850, 620),
                         [](SceneContext& c) { return mainWindow(c.store(longNamePreferences(c))); });

ORVESSA_SCREENSHOT_SCENE("long-name-main-qibla", QSize(850, 620), [](SceneContext& c) {
    return mainWindow(c.store(longNamePreferences(c)), Orvessa::AppSection::qibla);
});

ORVESSA_SCREENSHOT_SCENE("long-name-main-timetable", QSize(850, 620), [](SceneContext& c) {
    return mainWindow(c.store(longNamePreferences(c)), Orvessa::AppSection::timetable);
});

// The saved rows, and the rows a search for the first long name finds.
ORVESSA_SCREENSHOT_SCENE("long-name-main-locations", QSize(850, 620), [](SceneContext& c) {
    auto window = mainWindow(c.store(longNamePreferences(c)), Orvessa::AppSection::locations);
    auto* query = window->findChild<QLineEdit*>("query");
    auto* search = window->findChild<QPushButton*>("search");
    if (query != nullptr && search != nullptr) {
        query->setText("Santa Cruz de la Sierra");
        search->click();
        c.harness.executor.runAll();
        if (!c.harness.geocoder.searches.empty()) {
            const platform::Gazetteer gazetteer(ORVESSA_SOURCE_DIR "/app/resources/Gazetteer.bin");
            c.harness.geocoder.answerSearch(0, gazetteer.search("Santa Cruz de la Sierra", c.harness.geocoder.locales.front()));
            c.harness.executor.runAll();
        }
    }
    return window;
});

// Two saved places of the longest name, told apart by their coordinates, the second in use: where the
// name wraps, the coordinates and the zone stay whole on their line.
PrayerCore::AppPreferences longTwinPreferences(const SceneContext& c)
{
    const std::vector<PrayerCore::Place> places = longPlaces(c);
    PrayerCore::Place first = places.empty() ? PrayerCore::Place::jakarta() : places.back();
    PrayerCore::Place second = first;
    second.id = PrayerCore::UUID::random();
    second.latitude = first.latitude + 0.37;
    second.longitude = first.longitude - 0.41;
    PrayerCore::AppPreferences preferences = c.preferences(second);
    preferences.savedPlaces = {first, second};
    return preferences;
}

ORVESSA_SCREENSHOT_SCENE("long-twins-main-today", QSize(850, 620),
                         [](SceneContext& c) { return mainWindow(c.store(longTwinPreferences(c))); });

ORVESSA_SCREENSHOT_SCENE("long-twins-main-timetable", QSize(850, 620), [](SceneContext& c) {
    return mainWindow(c.store(longTwinPreferences(c)), Orvessa::AppSection::timetable);
});

ORVESSA_SCREENSHOT_SCENE("long-twins-main-locations", QSize(850, 620), [](SceneContext& c) {
    return mainWindow(c.store(longTwinPreferences(c)), Orvessa::AppSection::locations);
});

ORVESSA_SCREENSHOT_SCENE("long-twins-menu-panel", QSize(320, 430),
                         [](SceneContext& c) { return panel(c.store(longTwinPreferences(c))); });

// The alert of a setting the disk refuses: the settings file is a link into a folder that is gone.
ORVESSA_SCREENSHOT_SCENE("shell-alert-settings-not-saved", QSize(560, 260), [](SceneContext& c) {
    Orvessa::AppStore& store = c.store(c.preferences());
    const std::filesystem::path file = c.harness.standard().file();
    std::filesystem::remove(file);
    std::filesystem::create_symlink(c.harness.folder.path() / "gone" / "standard.plist", file);
    auto window = mainWindow(store);
    window->resize(1020, 740);
    new Orvessa::AppAlert(store, *window);
    window->show();
    PrayerCore::AppPreferences changed = store.preferences();
    changed.advanceMinutes = 10;
    store.setPreferences(changed);
    store.savePreferences();
    QApplication::processEvents();
    return alertPicture(*window);
});

// The alert of a flight saved while the disk holding the settings and the widgets' record is gone (a
// removed folder, a disk not mounted): both writes fail in the background, and both are told.
ORVESSA_SCREENSHOT_SCENE("shell-alert-several-failures", QSize(560, 240), [](SceneContext& c) {
    c.harness.backgroundWrites = std::chrono::milliseconds(0);
    Orvessa::AppStore& store = c.store(c.preferences());
    c.harness.finishWrites();
    const std::filesystem::path gone = c.harness.folder.path() / "disk";
    for (const std::filesystem::path& file : {c.harness.standard().file(), c.harness.group().file()}) {
        std::filesystem::remove(file);
        std::filesystem::create_symlink(gone / file.filename(), file);
    }
    auto window = mainWindow(store, Orvessa::AppSection::flights);
    window->resize(1020, 740);
    new Orvessa::AppAlert(store, *window);
    window->show();
    PrayerCore::FlightPlan plan;
    plan.id = PrayerCore::UUID::random();
    plan.departureAirport = *PrayerCore::AirportCatalog::airport("CGK");
    plan.arrivalAirport = *PrayerCore::AirportCatalog::airport("JED");
    plan.departure = c.harness.clock.current + 86400;
    plan.arrival = plan.departure + 9.5 * 3600;
    store.saveFlight(plan, true);
    c.harness.finishWrites();
    QApplication::processEvents();
    return alertPicture(*window);
});

} // namespace
