// Every screen as a screen reader meets it: the accessible tree of each screen, in English and Indonesian,
// names every control for what it does, never with an internal identifier or a bare sign, and every
// control can be reached with the keyboard. Steppers and toggles hand their values and states over.
#include "tests/app/views/ShellTesting.hpp"

#include "app/views/planner/AirportSearchView.hpp"
#include "app/views/planner/FlightPlannerView.hpp"
#include "app/views/settings/LocationsView.hpp"
#include "app/views/settings/SettingsView.hpp"
#include "app/views/shell/MainView.hpp"
#include "app/views/shell/MenuView.hpp"
#include "app/views/style/BusyButton.hpp"
#include "app/views/style/ValueStepper.hpp"
#include "app/views/timetables/TimetableView.hpp"
#include "app/views/today/TodayView.hpp"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>

// Switching on the platform's accessibility, as a screen reader's arrival does, is the platform's own.
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

namespace {

using namespace ShellTesting;
using Orvessa::AppSection;

// What a screen reader would stumble over in one accessible tree, one line per fault.
class TreeCheck {
public:
    std::vector<std::string> faults;

    void walk(QAccessibleInterface* node, const QString& path = QString())
    {
        if (node == nullptr || !node->isValid() || node->state().invisible) {
            return;
        }
        const QString name = node->text(QAccessible::Name);
        const QString here = path + QLatin1Char('/') + describe(node);
        if (isControl(node->role()) && name.trimmed().isEmpty()) {
            fault(here, "has no name");
        }
        static const QRegularExpression identifier(QStringLiteral("^[a-z][A-Za-z0-9]*(\\.[A-Za-z0-9]+)+$"));
        if (identifier.match(name.trimmed()).hasMatch()) {
            fault(here, "is named by an identifier");
        }
        if (!name.trimmed().isEmpty() && std::none_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber(); })) {
            fault(here, "is named by a sign only");
        }
        if (isControl(node->role()) && !node->state().disabled && !reachable(node)) {
            fault(here, "cannot be reached with the keyboard");
        }
        // A symbol, a line or a handle read aloud is an element with nothing to say: it is either left out
        // or named for what it shows.
        if (isPicture(node->role()) && name.trimmed().isEmpty() && node->text(QAccessible::Description).isEmpty()
            && !hasShownChild(node)) {
            fault(here, "says nothing");
        }
        if (node->role() == QAccessible::Splitter && name.trimmed().isEmpty()) {
            fault(here, "is a split pane without a name");
        }
        for (int i = 0; i < node->childCount(); ++i) {
            walk(node->child(i), here);
        }
    }

private:
    static bool isControl(QAccessible::Role role)
    {
        switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::SpinBox:
        case QAccessible::EditableText:
        case QAccessible::Slider:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::Link:
        case QAccessible::PageTab:
        case QAccessible::List:
        case QAccessible::ListItem:
        case QAccessible::Table:
            return true;
        default:
            return false;
        }
    }

    static bool isPicture(QAccessible::Role role)
    {
        switch (role) {
        case QAccessible::Client:
        case QAccessible::Graphic:
        case QAccessible::Separator:
        case QAccessible::Grip:
        case QAccessible::Border:
            return true;
        default:
            return false;
        }
    }

    static bool hasShownChild(QAccessibleInterface* node)
    {
        for (int i = 0; i < node->childCount(); ++i) {
            if (QAccessibleInterface* child = node->child(i); child != nullptr && !child->state().invisible) {
                return true;
            }
        }
        return false;
    }

    // A control takes the focus from the Tab key itself, or holds controls that do (a stepper's buttons),
    // or is a part of one that does (a text field's clear button); an entry of a list or table is
    // reached through its list.
    static bool reachable(QAccessibleInterface* node)
    {
        QObject* object = node->object();
        if (object == nullptr || !object->isWidgetType()) {
            return true;
        }
        auto* widget = static_cast<QWidget*>(object);
        if ((widget->focusPolicy() & Qt::TabFocus)
            || (widget->parentWidget() && (widget->parentWidget()->focusPolicy() & Qt::TabFocus))) {
            return true;
        }
        const auto children = widget->findChildren<QWidget*>();
        return std::any_of(children.begin(), children.end(),
                           [](const QWidget* child) { return child->isEnabled() && (child->focusPolicy() & Qt::TabFocus); });
    }

    static QString describe(QAccessibleInterface* node)
    {
        QString text = QString::number(int(node->role()), 16);
        if (QObject* object = node->object(); object && !object->objectName().isEmpty()) {
            text += QLatin1Char(':') + object->objectName();
        } else if (object) {
            text += QLatin1Char(':') + QLatin1String(object->metaObject()->className());
        }
        return text + QStringLiteral(" \"") + node->text(QAccessible::Name) + QLatin1Char('"');
    }

    void fault(const QString& path, const char* what) { faults.push_back((path + QLatin1Char(' ') + what).toStdString()); }
};

std::vector<std::string> faultsOf(QWidget& window)
{
    TreeCheck check;
    check.walk(QAccessible::queryAccessibleInterface(&window));
    return check.faults;
}

// A screen built on a fresh store in one language; extra windows it opens are checked as well.
struct Screen {
    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<QWidget> window;

    AppPreferences preferences(const AppLanguage& language, bool withPlace = true) const
    {
        AppPreferences result = withPlace ? manualPreferences() : AppPreferences {};
        result.language = language;
        return result;
    }
    AppStore& makeStore(const AppPreferences& stored)
    {
        store = ShellTesting::makeStore(harness, stored);
        return *store;
    }
    template <class View, class... Arguments>
    View& show(Arguments&&... arguments)
    {
        auto view = std::make_unique<View>(std::forward<Arguments>(arguments)...);
        View& result = *view;
        window = std::move(view);
        window->resize(900, 900);
        window->show();
        QCoreApplication::processEvents();
        return result;
    }
};

// A place in Indonesia as the city search answers it.
platform::Placemark foundInIndonesia(const char* locality, double latitude, double longitude)
{
    platform::Placemark found;
    found.locality = locality;
    found.country = "Indonesia";
    found.latitude = latitude;
    found.longitude = longitude;
    found.timeZoneID = "Asia/Jakarta";
    return found;
}

// Searches the Locations screen for "Bandung" (its first search), answered with these places.
void searchBandung(Screen& s, QWidget& view, std::vector<platform::Placemark> found)
{
    ViewTesting::find<QLineEdit>(view, "query")->setText("Bandung");
    ViewTesting::find<QPushButton>(view, "search")->click();
    s.harness.executor.runAll();
    s.harness.geocoder.answerSearch(0, std::move(found));
    s.harness.settle();
}

using Builder = std::function<std::vector<QWidget*>(Screen&, const AppLanguage&)>;

std::vector<std::pair<const char*, Builder>> screens()
{
    auto main = [](std::optional<AppSection> section, bool withPlace = true, std::optional<double> flightHours = {}) {
        return [=](Screen& s, const AppLanguage& language) -> std::vector<QWidget*> {
            if (flightHours) {
                storeFlight(s.harness, jakartaToJeddah(s.harness, *flightHours));
            }
            auto& view = s.show<Orvessa::MainView>(s.makeStore(s.preferences(language, withPlace)));
            if (section) {
                view.setSelected(*section);
                QCoreApplication::processEvents();
            }
            return {&view};
        };
    };
    std::vector<std::pair<const char*, Builder>> result {
        {"today", main(std::nullopt)},
        {"today without a place", main(std::nullopt, false)},
        {"today in flight", main(std::nullopt, true, -3)},
        {"today before a flight", main(std::nullopt, true, 20)},
        {"qibla", main(AppSection::qibla)},
        {"qibla without a place", main(AppSection::qibla, false)},
        {"ramadan", main(AppSection::ramadan)},
        {"timetable", main(AppSection::timetable)},
        {"timetable without a place", main(AppSection::timetable, false)},
        {"locations", main(AppSection::locations)},
        {"settings", main(AppSection::settings)},
        {"flight planner", main(AppSection::flights)},
        {"flight planner with an active flight", main(AppSection::flights, true, 20)},
    };
    result.emplace_back("settings with every row and the reset question", [](Screen& s, const AppLanguage& language) {
        AppPreferences preferences = s.preferences(language);
        preferences.profile = CalculationProfile::custom;
        auto& view = s.show<Orvessa::SettingsView>(s.makeStore(preferences));
        ViewTesting::find<QToolButton>(view, "adjustmentsDisclosure")->click();
        ViewTesting::find<QPushButton>(view, "resetSettings")->click();
        return std::vector<QWidget*> {&view, view.findChild<QMessageBox*>("resetConfirmation")};
    });
    result.emplace_back("hijri timetable", [](Screen& s, const AppLanguage& language) {
        auto& view = s.show<Orvessa::TimetableView>(s.makeStore(s.preferences(language)), false);
        view.setCalendarType(TimetableCalendar::hijri);
        return std::vector<QWidget*> {&view};
    });
    result.emplace_back("locations with saved and found places", [](Screen& s, const AppLanguage& language) {
        AppPreferences preferences = s.preferences(language);
        preferences.savedPlaces = {Place::jakarta(), Place::makkah()};
        auto& view = s.show<Orvessa::LocationsView>(s.makeStore(preferences));
        searchBandung(s, view, {foundInIndonesia("Bandung", -6.91, 107.61)});
        return std::vector<QWidget*> {&view};
    });
    result.emplace_back("flight planner with its results and a custom method", [](Screen& s, const AppLanguage& language) {
        storeFlight(s.harness, jakartaToJeddah(s.harness, 20), false);
        auto& view = s.show<Orvessa::FlightPlannerView>(s.makeStore(s.preferences(language)));
        view.estimateFlightPrayers();
        QCoreApplication::processEvents();
        std::vector<QWidget*> windows {&view};
        // The method's steppers show for the custom method only, which hides the results: a second planner.
        auto* custom = new Orvessa::FlightPlannerView(*s.store, &view);
        custom->setWindowFlag(Qt::Window);
        custom->show();
        auto* method = ViewTesting::find<QComboBox>(*custom, "flight.method");
        method->setCurrentIndex(method->findData(QString::fromUtf8(rawValue(CalculationProfile::custom).data())));
        windows.push_back(custom);
        ViewTesting::find<QPushButton>(*custom, "flight.origin")->click();
        windows.push_back(custom->airportSearch());
        ViewTesting::find<QLineEdit>(*custom->airportSearch(), "airportSearch.query")->setText("jakarta");
        return windows;
    });
    for (auto [name, hours] : {std::pair {"tray panel", std::optional<double>()}, std::pair {"tray panel in flight", std::optional<double>(-3)}}) {
        result.emplace_back(name, [hours](Screen& s, const AppLanguage& language) {
            if (hours) {
                storeFlight(s.harness, jakartaToJeddah(s.harness, *hours));
            }
            return std::vector<QWidget*> {&s.show<Orvessa::MenuView>(s.makeStore(s.preferences(language)))};
        });
    }
    result.emplace_back("tray panel without a place", [](Screen& s, const AppLanguage& language) {
        return std::vector<QWidget*> {&s.show<Orvessa::MenuView>(s.makeStore(s.preferences(language, false)))};
    });
    return result;
}

// The widgets the Tab key visits from the focused one, in order, once round.
std::vector<QWidget*> tabChain()
{
    std::vector<QWidget*> visited;
    for (int presses = 0; presses < 400; ++presses) {
        QWidget* focused = QApplication::focusWidget();
        if (focused == nullptr || (!visited.empty() && focused == visited.front())) {
            break;
        }
        // A date field walks its own fields with Tab before it lets the focus go.
        if (visited.empty() || visited.back() != focused) {
            visited.push_back(focused);
        }
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(focused, &tab);
    }
    return visited;
}

class AccessibilityTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        // Nothing of the real home folder is read or written.
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            const auto folder = home.path() / variable;
            std::filesystem::create_directories(folder);
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            ::setenv(variable, folder.c_str(), 1);
        }
        ViewTesting::application();
    }
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    storage_test::TemporaryFolder home;
};

TEST_P(AccessibilityTest, EveryControlIsNamedForWhatItDoesAndReachable)
{
    const AppLanguage language(GetParam());
    for (const auto& [name, build] : screens()) {
        SCOPED_TRACE(name);
        Screen screen;
        const std::vector<QWidget*> windows = build(screen, language);
        for (QWidget* window : windows) {
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(faultsOf(*window), std::vector<std::string> {});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, AccessibilityTest, ::testing::Values("en", "id"));

// Without a pointer: Tab reaches every control a screen shows, and the control that has the focus looks
// different from when it has not.
TEST_F(AccessibilityTest, TabReachesEveryControlAndShowsWhereTheFocusIs)
{
    for (const auto& [name, build] : screens()) {
        SCOPED_TRACE(name);
        Screen screen;
        const std::vector<QWidget*> windows = build(screen, AppLanguage::english());
        QWidget* window = windows.front();
        window->activateWindow();
        QCoreApplication::processEvents();
        QWidget* first = window->nextInFocusChain();
        while (first != window && !(first->isVisible() && first->isEnabled() && (first->focusPolicy() & Qt::TabFocus))) {
            first = first->nextInFocusChain();
        }
        // The focus the window was given on activation was not given with the keyboard.
        if (QWidget* given = QApplication::focusWidget()) {
            given->clearFocus();
        }
        first->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();

        const std::vector<QWidget*> chain = tabChain();
        ASSERT_FALSE(chain.empty());
        for (std::size_t i = 0; i < chain.size(); ++i) {
            chain[i]->setFocus(Qt::TabFocusReason);
            const QImage focused = chain[i]->grab().toImage();
            chain[(i + 1) % chain.size()]->setFocus(Qt::TabFocusReason);
            EXPECT_NE(chain[i]->grab().toImage(), focused)
                << "no visible focus on " << chain[i]->metaObject()->className() << " "
                << chain[i]->objectName().toStdString();
        }
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
                && widget->window() == window && widget->focusProxy() == nullptr
                && !(widget->parentWidget()->focusPolicy() & Qt::TabFocus)) {
                EXPECT_NE(std::find(chain.begin(), chain.end(), widget), chain.end())
                    << "Tab never reaches " << widget->metaObject()->className() << " "
                    << widget->objectName().toStdString() << " in " << widget->parentWidget()->objectName().toStdString();
            }
        }
    }
}

QAccessibleInterface* accessible(QWidget* widget)
{
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
    EXPECT_NE(node, nullptr);
    return node;
}

QString spokenName(QWidget* widget)
{
    QAccessibleInterface* node = accessible(widget);
    return node ? node->text(QAccessible::Name) : QString();
}

// What screen readers hear of their own accord, without the focus: the notifications that show, each by the
// name it has as it shows. Qt tells the accessibility bridge of every widget that shows.
class Spoken final : public QObject {
public:
    Spoken() { qApp->installEventFilter(this); }

    std::vector<std::string> texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(watched);
            if (node != nullptr && node->role() == QAccessible::Notification) {
                texts.push_back(node->text(QAccessible::Name).toStdString());
            }
        }
        return false;
    }
};

// How often a review of the window (Orca's flat review, "read window") meets `text`: the shown elements
// named by it.
int timesReviewed(QAccessibleInterface* node, const std::string& text)
{
    if (node == nullptr || !node->isValid() || node->state().invisible) {
        return 0;
    }
    int times = node->text(QAccessible::Name).toStdString() == text ? 1 : 0;
    for (int i = 0; i < node->childCount(); ++i) {
        times += timesReviewed(node->child(i), text);
    }
    return times;
}

// A status line that appears or changes after the user did something is spoken with its new text, in the
// user's language; the screen opening, and the clock's tick that sets the same text again, say nothing.
// Once spoken, the line is met once in a review of the window: the announcement does not stay beside it.
TEST_F(AccessibilityTest, AStatusLineIsSpokenWhenItAppearsOrChanges)
{
    const auto allowLocation = [](StoreHarness& harness) {
        harness.location.status = static_cast<int>(platform::LocationAuthorizationStatus::authorizedWhenInUse);
    };
    const struct {
        const char* name;
        AppSection section;
        std::function<void(StoreHarness&)> before;
        const char* button;
        std::string key;
        // Readies the press once the screen is open; and whether a place is in use.
        std::function<void(StoreHarness&)> ready = {};
        bool withPlace = true;
    } cases[] = {
        {"a test notification", AppSection::settings, [](StoreHarness&) {}, "sendTestNotification",
         "Test queued. It should appear in 3 seconds; Focus may silence it."},
        {"no notification settings program", AppSection::settings,
         [](StoreHarness& harness) {
             harness.workspace.notificationSettingsOpen = false;
             harness.workspace.systemSettingsOpen = false;
         },
         "notificationSettings", "No notification settings program was found."},
        {"location services off", AppSection::locations,
         [](StoreHarness& harness) { harness.location.servicesEnabled = false; }, "useMyLocation",
         "Location Services are disabled. Enable them in System Settings or add a manual location."},
        // Each location status is heard once, wherever it shows.
        {"finding your location", AppSection::locations, [](StoreHarness&) {}, "useMyLocation", "Finding your location…",
         allowLocation},
        {"finding your location from the prompt", AppSection::today, [](StoreHarness&) {}, "useMyLocation",
         "Finding your location…", allowLocation, false},
        // The desktop has no permission to ask for beforehand: its answer is already queued as the store says it
        // waits for one. The screen reader reads the notification's name when it comes to it, and heard the
        // second text twice.
        {"finding your location once the desktop answered at once", AppSection::locations, [](StoreHarness&) {},
         "useMyLocation", "Finding your location…",
         [](StoreHarness& harness) {
             harness.location.status = static_cast<int>(platform::LocationAuthorizationStatus::notDetermined);
             harness.location.onPermissionRequest = [&harness] {
                 QMetaObject::invokeMethod(
                     qApp,
                     [&harness] {
                         harness.location.changeAuthorization(platform::LocationAuthorizationStatus::authorizedAlways);
                     },
                     Qt::QueuedConnection);
             };
         }},
    };
    for (const char* code : {"en", "id"}) {
        const AppLanguage language(code);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + code);
            Screen s;
            c.before(s.harness);
            Spoken spoken;
            auto& view = s.show<Orvessa::MainView>(s.makeStore(s.preferences(language, c.withPlace)));
            view.setSelected(c.section);
            QCoreApplication::processEvents();
            EXPECT_EQ(spoken.texts, std::vector<std::string> {}) << "the lines of a screen read with the screen";
            // What the screen asked for as it opened has come in; the user acts.
            s.harness.settle();
            QCoreApplication::processEvents();
            if (c.ready) {
                c.ready(s.harness);
            }
            spoken.texts.clear();
            auto* button = ViewTesting::find<QPushButton>(view, c.button);
            ASSERT_NE(button, nullptr);

            button->click();
            s.harness.settle();
            // Until the news the press brought has been spoken: an answer queued behind it takes passes of its own.
            for (int pass = 0; pass < 50 && (spoken.texts.empty() || spoken.texts.back() != language.text(c.key));
                 ++pass) {
                QCoreApplication::processEvents();
            }
            EXPECT_EQ(spoken.texts, std::vector<std::string> {language.text(c.key)});
            EXPECT_EQ(timesReviewed(QAccessible::queryAccessibleInterface(&view), language.text(c.key)), 1);

            spoken.texts.clear();
            tick(s.harness);
            QCoreApplication::processEvents();
            EXPECT_EQ(spoken.texts, std::vector<std::string> {});
        }
    }
}

// A city search that ends is heard with how many places it found, or that it found none, in the user's
// language: the places appear away from the focus, which stays on Search, and used to come in silence. The
// alert that says why none was found comes as before; a failed search is told by its alert alone, and a
// search that a newer one replaced says nothing.
TEST_F(AccessibilityTest, ACitySearchIsHeardWithHowManyPlacesItFound)
{
    const std::string noMatch = "No matching city with a time zone. Try a more specific name or enter coordinates.";
    using Answer = std::function<void(StoreHarness&)>;
    const auto answer = [](std::vector<platform::Placemark> found) -> Answer {
        return [found](StoreHarness& harness) { harness.geocoder.answerSearch(0, found); };
    };
    platform::Placemark zoneless = foundInIndonesia("Atlantis", -6.0, 107.0);
    zoneless.timeZoneID.reset();
    const std::vector<platform::Placemark> two {foundInIndonesia("Bandung", -6.91, 107.61),
                                                foundInIndonesia("Surabaya", -7.25, 112.75)};
    const struct {
        const char* name;
        const char* language;
        Answer answer;
        std::vector<std::string> heard;
        std::optional<std::string> alert;
    } cases[] = {
        {"one place", "en", answer({two.front()}), {"1 place found"}, std::nullopt},
        {"two places", "en", answer(two), {"2 places found"}, std::nullopt},
        {"two places", "id", answer(two), {"2 tempat ditemukan"}, std::nullopt},
        {"none with a time zone", "en", answer({zoneless}), {"No places found"}, noMatch},
        {"none at all", "id", answer({}), {"Tidak ada tempat yang ditemukan"}, noMatch},
        {"a failure", "en", [](StoreHarness& harness) { harness.geocoder.failSearch(0); }, {},
         "City search failed. You can enter coordinates offline."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.language);
        Screen s;
        auto& view = s.show<Orvessa::LocationsView>(s.makeStore(s.preferences(AppLanguage(c.language))));
        Spoken spoken;
        ViewTesting::find<QLineEdit>(view, "query")->setText("Bandung");
        ViewTesting::find<QPushButton>(view, "search")->click();
        s.harness.executor.runAll();
        QCoreApplication::processEvents();
        EXPECT_EQ(spoken.texts, std::vector<std::string> {}) << "nothing found yet";

        c.answer(s.harness);
        s.harness.settle();
        QCoreApplication::processEvents();
        EXPECT_EQ(spoken.texts, c.heard);
        EXPECT_EQ(s.store->error(), c.alert);
    }

    // A search replaced by a newer one: only the newer one is heard.
    Screen s;
    auto& view = s.show<Orvessa::LocationsView>(s.makeStore(s.preferences(AppLanguage::english())));
    Spoken spoken;
    auto* query = ViewTesting::find<QLineEdit>(view, "query");
    for (const char* text : {"Band", "Bandung"}) {
        query->setText(text);
        emit query->returnPressed();
        s.harness.executor.runAll();
    }
    s.harness.geocoder.answerSearch(0, two);
    s.harness.settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(spoken.texts, std::vector<std::string> {});
    s.harness.geocoder.answerSearch(1, {two.front()});
    s.harness.settle();
    QCoreApplication::processEvents();
    EXPECT_EQ(spoken.texts, std::vector<std::string> {"1 place found"});
}

// ---- the keyboard stays where the user is ----

// What screen readers are told while one of these lives: every event, with the role and name of the
// element it is about, in order. Qt tells the platform nothing until a screen reader has arrived; the
// platform's accessibility is switched on meanwhile, as that arrival does, and the events come here.
class Told final {
public:
    struct Event {
        QAccessible::Event type;
        QAccessible::Role role;
        std::string name;
    };

    Told()
    {
        listening_ = this;
        previous_ = QAccessible::installUpdateHandler(&Told::record);
        platform()->setActive(true);
    }
    ~Told()
    {
        platform()->setActive(false);
        QAccessible::installUpdateHandler(previous_);
        listening_ = nullptr;
    }
    Told(const Told&) = delete;
    Told& operator=(const Told&) = delete;

    // The names of the elements the focus was said to go to, in order.
    std::vector<std::string> focus() const
    {
        std::vector<std::string> names;
        for (const Event& event : events) {
            if (event.type == QAccessible::Focus) {
                names.push_back(event.name);
            }
        }
        return names;
    }

    std::vector<Event> events;

private:
    static QPlatformAccessibility* platform() { return QGuiApplicationPrivate::platformIntegration()->accessibility(); }
    static void record(QAccessibleEvent* event)
    {
        if (listening_ != nullptr) {
            QAccessibleInterface* node = event->accessibleInterface();
            listening_->events.push_back({event->type(), node ? node->role() : QAccessible::NoRole,
                                          node ? node->text(QAccessible::Name).toStdString() : std::string()});
        }
    }

    static inline Told* listening_ = nullptr;
    QAccessible::UpdateHandler previous_ = nullptr;
};

void pressKey(QWidget& widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

// Every way a user presses the focused button: Space, Return, a click and a screen reader's press.
void pressEveryWay(QAbstractButton& button)
{
    pressKey(button, Qt::Key_Space);
    pressKey(button, Qt::Key_Return);
    const QPointF centre = QRectF(button.rect()).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, centre, button.mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&button, &click);
    }
    QAccessible::queryAccessibleInterface(&button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// A button whose work runs on after the press keeps the focus while it is busy, so that the user's next key
// goes where the last one went and not to the button beside it (Space on "Send test notification" used to
// leave the focus on "Notification Settings…", whose program the next Space opened). It looks and reads
// busy, no press of any kind does anything meanwhile, and once the work is done it takes presses again.
TEST_F(AccessibilityTest, ABusyButtonKeepsTheFocusAndTakesNoPressUntilItsWorkIsDone)
{
    const struct {
        const char* name;
        AppSection section;
        const char* button;
        // Readies what the press needs, before the screen opens and after.
        std::function<void(Screen&)> before;
        std::function<void(Screen&, QWidget&)> ready;
        // How much of the work was done, once it has ended; and ends the one running.
        std::function<std::size_t(Screen&)> done;
        std::function<void(Screen&)> finish;
    } cases[] = {
        {"a test notification", AppSection::settings, "sendTestNotification",
         [](Screen& s) { s.harness.notifications.center.answersLate = true; }, [](Screen&, QWidget&) {},
         [](Screen& s) { return s.harness.notifications.center.addCalls; },
         [](Screen& s) { s.harness.notifications.center.answerAll(); }},
        {"my location", AppSection::locations, "useMyLocation", [](Screen&) {},
         [](Screen& s, QWidget&) {
             s.harness.location.status = static_cast<int>(platform::LocationAuthorizationStatus::authorizedWhenInUse);
         },
         [](Screen& s) { return std::size_t(s.harness.location.locationRequests); },
         [](Screen& s) { s.harness.location.fail(); }},
        {"a city search", AppSection::locations, "search", [](Screen&) {},
         [](Screen&, QWidget& view) { ViewTesting::find<QLineEdit>(view, "query")->setText("Bandung"); },
         [](Screen& s) { return s.harness.geocoder.queries.size(); },
         [](Screen& s) {
             s.harness.geocoder.answerSearch(s.harness.geocoder.searches.size() - 1,
                                             {foundInIndonesia("Bandung", -6.91, 107.61)});
         }},
    };
    for (const char* code : {"en", "id"}) {
        const AppLanguage language(code);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + code);
            Screen s;
            c.before(s);
            auto& view = s.show<Orvessa::MainView>(s.makeStore(s.preferences(language)));
            view.setSelected(c.section);
            view.activateWindow();
            QCoreApplication::processEvents();
            s.harness.settle();
            c.ready(s, view);
            auto* button = ViewTesting::find<Orvessa::BusyButton>(view, c.button);
            ASSERT_NE(button, nullptr);
            QAccessibleInterface* node = accessible(button);
            ASSERT_NE(node, nullptr);
            const QString idleDescription = node->text(QAccessible::Description);
            int presses = 0;
            QObject::connect(button, &QPushButton::clicked, [&presses] { ++presses; });
            button->setFocus(Qt::TabFocusReason);
            const std::size_t before = c.done(s);
            auto focused = [] {
                const QWidget* widget = QApplication::focusWidget();
                return widget ? widget->objectName().toStdString() : std::string("nothing");
            };
            const std::string name = node->text(QAccessible::Name).toStdString();
            auto heard = [&name](const Told& told, QAccessible::Event type) {
                return std::count_if(told.events.begin(), told.events.end(), [&](const Told::Event& event) {
                    return event.type == type && event.name == name;
                });
            };

            std::optional<Told> told(std::in_place);
            pressKey(*button, Qt::Key_Space);
            s.harness.executor.runAll();
            QCoreApplication::processEvents();
            EXPECT_EQ(presses, 1);
            ASSERT_TRUE(button->isBusy());
            EXPECT_EQ(focused(), c.button) << "the focus stays on the busy button";
            EXPECT_EQ(told->focus(), std::vector<std::string> {}) << "a screen reader hears no move either";
            EXPECT_TRUE(node->state().busy);
            EXPECT_TRUE(node->state().disabled) << "heard as unavailable, as it looks";
            EXPECT_EQ(node->text(QAccessible::Description).toStdString(), language.text("Busy"));
            EXPECT_EQ(heard(*told, QAccessible::StateChanged), 1);
            EXPECT_EQ(heard(*told, QAccessible::DescriptionChanged), 1) << "the busy description is said as it begins";
            told.reset();

            pressEveryWay(*button);
            s.harness.executor.runAll();
            QCoreApplication::processEvents();
            EXPECT_EQ(presses, 1) << "no press goes through while the work runs";
            EXPECT_EQ(focused(), c.button);

            c.finish(s);
            s.harness.settle();
            QCoreApplication::processEvents();
            EXPECT_EQ(c.done(s), before + 1);
            EXPECT_FALSE(button->isBusy());
            EXPECT_EQ(focused(), c.button);
            EXPECT_FALSE(node->state().busy);
            EXPECT_FALSE(node->state().disabled);
            EXPECT_EQ(node->text(QAccessible::Description), idleDescription);

            pressKey(*button, Qt::Key_Space);
            s.harness.executor.runAll();
            EXPECT_EQ(presses, 2) << "done, it takes a press again";
            c.finish(s);
            s.harness.settle();
            EXPECT_EQ(c.done(s), before + 2);
        }
    }
}

// A stepper's "−" or "+" that took the value to its end of the range keeps the focus: Space twice on
// "Increase display adjustment" (0 to 2) used to hand the focus on to "Prayer reminders", which the next
// Space switched. It looks and reads unavailable (not busy), takes no press, and is available again once the
// other button moved the value away.
TEST_F(AccessibilityTest, AStepperButtonAtTheEndOfItsRangeKeepsTheFocusAndTakesNoPress)
{
    struct Built {
        QWidget& window;
        std::function<double()> value;
    };
    const struct {
        const char* name;
        const char* stepper;
        const char* button;
        const char* other;
        int presses;
        double end;
        std::function<Built(Screen&)> build;
    } cases[] = {
        {"display adjustment", "hijriAdjustment", "increment", "decrement", 2, 2,
         [](Screen& s) {
             auto& view = s.show<Orvessa::SettingsView>(s.makeStore(s.preferences(AppLanguage::english())));
             return Built {view, [&s] { return double(s.store->preferences().hijriAdjustment); }};
         }},
        {"advance reminder", "advanceMinutes", "decrement", "increment", 1, 0,
         [](Screen& s) {
             AppPreferences preferences = s.preferences(AppLanguage::english());
             preferences.advanceMinutes = 1;
             auto& view = s.show<Orvessa::SettingsView>(s.makeStore(preferences));
             return Built {view, [&s] { return double(s.store->preferences().advanceMinutes); }};
         }},
        {"the planner's Fajr angle", "flightPlanner.fajrAngle.stepper", "stepper.increment", "stepper.decrement", 1, 30,
         [](Screen& s) {
             AppPreferences preferences = s.preferences(AppLanguage::english());
             preferences.profile = CalculationProfile::custom;
             preferences.fajrAngle = 29.5;
             auto& view = s.show<Orvessa::FlightPlannerView>(s.makeStore(preferences));
             return Built {view, [&view] { return view.fajrAngle(); }};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        const Built built = c.build(s);
        built.window.activateWindow();
        QCoreApplication::processEvents();
        auto* stepper = ViewTesting::find<QWidget>(built.window, c.stepper);
        ASSERT_NE(stepper, nullptr);
        auto* button = stepper->findChild<QAbstractButton*>(c.button);
        auto* other = stepper->findChild<QAbstractButton*>(c.other);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(other, nullptr);
        QAccessibleInterface* node = accessible(button);
        ASSERT_NE(node, nullptr);
        const std::string name = node->text(QAccessible::Name).toStdString();
        button->setFocus(Qt::TabFocusReason);

        Told told;
        for (int i = 0; i < c.presses; ++i) {
            pressKey(*QApplication::focusWidget(), Qt::Key_Space);
        }
        EXPECT_EQ(built.value(), c.end);
        EXPECT_EQ(QApplication::focusWidget(), button) << "the focus stays on the button";
        EXPECT_EQ(told.focus(), std::vector<std::string> {}) << "a screen reader hears no move either";
        EXPECT_TRUE(node->state().disabled) << "heard as unavailable, as it looks";
        EXPECT_FALSE(node->state().busy);
        EXPECT_EQ(std::count_if(told.events.begin(), told.events.end(),
                                [&](const Told::Event& event) {
                                    return event.type == QAccessible::StateChanged && event.name == name;
                                }),
                  1);

        pressEveryWay(*button);
        pressKey(*QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(built.value(), c.end) << "no press goes past the end";
        EXPECT_EQ(QApplication::focusWidget(), button);

        other->click();
        EXPECT_NE(built.value(), c.end);
        EXPECT_FALSE(node->state().disabled) << "away from the end, it takes presses again";
        pressKey(*button, Qt::Key_Space);
        EXPECT_EQ(built.value(), c.end);
    }
}

// Tabbing into the sidebar is heard as its current section, as an arrow key moving to it is, not only as
// the list "Prayer Times"; the focus alone chooses nothing.
TEST_F(AccessibilityTest, TheSidebarIsHeardAtItsCurrentSectionWhenItTakesTheFocus)
{
    const struct {
        const char* language;
        std::optional<AppSection> chosen;
        AppSection heard;
    } cases[] = {
        {"en", std::nullopt, AppSection::today},
        {"en", AppSection::settings, AppSection::settings},
        {"id", AppSection::qibla, AppSection::qibla},
    };
    for (const auto& c : cases) {
        const AppLanguage language(c.language);
        SCOPED_TRACE(std::string(c.language) + " " + Orvessa::title(c.heard, language));
        Screen s;
        auto& view = s.show<Orvessa::MainView>(s.makeStore(s.preferences(language)));
        if (c.chosen) {
            view.setSelected(*c.chosen);
        }
        view.activateWindow();
        QCoreApplication::processEvents();
        auto* refresh = ViewTesting::find<QWidget>(view, "refreshButton");
        refresh->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();

        Told told;
        auto* sidebar = ViewTesting::find<QListWidget>(view, "sidebar");
        sidebar->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_FALSE(told.focus().empty());
        EXPECT_EQ(told.focus().back(), Orvessa::title(c.heard, language)) << "the last word is the section's";
        const auto last = std::find_if(told.events.rbegin(), told.events.rend(),
                                       [](const Told::Event& event) { return event.type == QAccessible::Focus; });
        EXPECT_EQ(last->role, QAccessible::ListItem);
        EXPECT_EQ(view.selected(), c.chosen);

        // Away and back, as Shift+Tab and Tab do.
        told.events.clear();
        refresh->setFocus(Qt::BacktabFocusReason);
        sidebar->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_FALSE(told.focus().empty());
        EXPECT_EQ(told.focus().back(), Orvessa::title(c.heard, language));
        EXPECT_EQ(view.selected(), c.chosen);
    }
}

TEST_F(AccessibilityTest, SettingsSteppersSpeakTheirValueAndTakeRequests)
{
    const struct {
        const char* language;
        const char* name;
        const char* decrease;
        const char* increase;
        const char* maghribDecrease;
    } cases[] = {
        {"en", "Fajr angle: 18.5°", "Decrease Fajr angle", "Increase Fajr angle", "Decrease Maghrib adjustment"},
        {"id", "Sudut Subuh: 18,5°", "Kurangi sudut Subuh", "Tambah sudut Subuh", "Kurangi penyesuaian Magrib"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Screen screen;
        AppPreferences preferences = screen.preferences(AppLanguage(c.language));
        preferences.profile = CalculationProfile::custom;
        preferences.fajrAngle = 18.5;
        auto& view = screen.show<Orvessa::SettingsView>(screen.makeStore(preferences));
        auto* fajr = ViewTesting::find<Orvessa::ValueStepper>(view, "fajrAngle");
        QAccessibleInterface* node = accessible(fajr);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::SpinBox);
        EXPECT_EQ(node->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(spokenName(fajr->findChild<QToolButton*>("decrement")), QString::fromUtf8(c.decrease));
        EXPECT_EQ(spokenName(fajr->findChild<QToolButton*>("increment")), QString::fromUtf8(c.increase));
        EXPECT_EQ(spokenName(ViewTesting::find<QWidget>(view, "adjustment.maghrib")->findChild<QToolButton*>("decrement")),
                  QString::fromUtf8(c.maghribDecrease));

        QAccessibleValueInterface* value = node->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->currentValue().toDouble(), 18.5);
        EXPECT_EQ(value->minimumValue().toDouble(), 1);
        EXPECT_EQ(value->maximumValue().toDouble(), 30);
        EXPECT_EQ(value->minimumStepSize().toDouble(), 0.5);

        // Raising from the reader is a click: it saves, and the new value is what the reader hears.
        node->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        EXPECT_EQ(screen.store->preferences().fajrAngle, 19);
        EXPECT_EQ(value->currentValue().toDouble(), 19);
        // A value set from the reader lands on the step grid inside the range.
        const std::pair<double, double> requests[] = {{25.2, 25}, {25.3, 25.5}, {99, 30}, {-4, 1}};
        for (const auto& [asked, stored] : requests) {
            value->setCurrentValue(asked);
            EXPECT_EQ(screen.store->preferences().fajrAngle, stored) << asked;
        }
    }
}

TEST_F(AccessibilityTest, TogglesHandTheirStateOver)
{
    Screen screen;
    auto& view = screen.show<Orvessa::SettingsView>(screen.makeStore(screen.preferences(AppLanguage::english())));
    auto* clock = ViewTesting::find<QCheckBox>(view, "use24Hour");
    QAccessibleInterface* node = accessible(clock);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), "24-hour time");
    const bool before = screen.store->preferences().use24Hour;
    EXPECT_EQ(bool(node->state().checked), before);
    node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(screen.store->preferences().use24Hour, !before);
    EXPECT_EQ(bool(node->state().checked), !before);

    auto* disclosure = ViewTesting::find<QToolButton>(view, "adjustmentsDisclosure");
    EXPECT_FALSE(accessible(disclosure)->state().checked);
    disclosure->click();
    EXPECT_TRUE(accessible(disclosure)->state().checked);
}

TEST_F(AccessibilityTest, PlannerSteppersAreNamedByTheirLabel)
{
    Screen screen;
    AppPreferences preferences = screen.preferences(AppLanguage::indonesian());
    preferences.profile = CalculationProfile::custom;
    preferences.fajrAngle = 18;
    auto& view = screen.show<Orvessa::FlightPlannerView>(screen.makeStore(preferences));
    auto* stepper = ViewTesting::find<QWidget>(view, "flightPlanner.fajrAngle.stepper");
    QAccessibleInterface* node = accessible(stepper);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::SpinBox);
    EXPECT_EQ(node->text(QAccessible::Name), QString::fromUtf8("Sudut Subuh: 18,0°"));
    EXPECT_EQ(spokenName(stepper->findChild<QToolButton*>("stepper.decrement")), "Kurangi sudut Subuh");
    EXPECT_EQ(spokenName(stepper->findChild<QToolButton*>("stepper.increment")), "Tambah sudut Subuh");
    EXPECT_EQ(node->valueInterface()->currentValue().toDouble(), 18);
    node->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(view.fajrAngle(), 17.5);
    EXPECT_EQ(node->text(QAccessible::Name), QString::fromUtf8("Sudut Subuh: 17,5°"));
    node->valueInterface()->setCurrentValue(40.0);
    EXPECT_EQ(view.fajrAngle(), 30);
}

TEST_F(AccessibilityTest, RepeatedRowButtonsNameTheirPlace)
{
    Screen screen;
    AppPreferences preferences = screen.preferences(AppLanguage::indonesian());
    preferences.savedPlaces = {Place::jakarta(), Place::makkah()};
    auto& view = screen.show<Orvessa::LocationsView>(screen.makeStore(preferences));
    QStringList spoken;
    for (QPushButton* use : view.findChildren<QPushButton*>("use")) {
        EXPECT_EQ(use->text(), "Gunakan");
        spoken << spokenName(use);
    }
    EXPECT_EQ(spoken, (QStringList {"Gunakan Jakarta", "Gunakan Makkah"}));
}

// ---- a screen reader's actions ----

// What a screen shows that one of its toggles changes, as text.
using Reading = std::function<std::string(Screen&, QWidget& window)>;

struct ToggleCase {
    const char* control;
    Reading reading;
    std::string before;
    std::string after;
};

struct ActionScreen {
    const char* name;
    std::function<QWidget&(Screen&)> build;
    // Every check box, switch and radio button the screen shows, driven in this order.
    std::vector<ToggleCase> toggles;
};

std::string yesNo(bool value)
{
    return value ? "on" : "off";
}

template <bool PrayerCore::AppPreferences::*Field>
std::string preference(Screen& s, QWidget&)
{
    return yesNo(s.store->preferences().*Field);
}

std::vector<ActionScreen> actionScreens()
{
    // A method with every calculation row, so that the 120-minute Isha switches are shown too.
    auto preferences = [](Screen& s) {
        AppPreferences result = s.preferences(AppLanguage::english());
        result.profile = CalculationProfile::ummAlQura;
        return result;
    };
    auto main = [preferences](AppSection section) {
        return [=](Screen& s) -> QWidget& {
            auto& view = s.show<Orvessa::MainView>(s.makeStore(preferences(s)));
            view.setSelected(section);
            QCoreApplication::processEvents();
            return view;
        };
    };
    auto heading = [](Screen&, QWidget& window) {
        auto* grid = ViewTesting::find<QTableWidget>(window, "timetableGrid");
        return text(window, "monthTitle") + " | " + grid->horizontalHeaderItem(0)->text().toStdString() + " | "
               + yesNo(shown(ViewTesting::find<QWidget>(window, "hijriCaption"), window));
    };
    auto notified = [](Screen& s, QWidget&) {
        std::string result;
        for (Prayer prayer : s.store->preferences().notifiedPrayers) {
            result += std::string(result.empty() ? "" : " ") + std::string(rawValue(prayer));
        }
        return result;
    };
    auto settled = [](Reading reading) {
        return [reading](Screen& s, QWidget& window) {
            // The reminders switch asks for permission first and saves once the answer came.
            s.harness.settle();
            return reading(s, window);
        };
    };
    using Preferences = PrayerCore::AppPreferences;
    return {
        {"today", main(AppSection::today), {}},
        {"qibla", main(AppSection::qibla), {}},
        {"ramadan", main(AppSection::ramadan), {}},
        {"timetable",
         main(AppSection::timetable),
         {
             {"calendar.hijri", heading, "March 2025 | Date | off", "Ramadan 1446 AH | Hijri day | on"},
             {"calendar.gregorian", heading, "Ramadan 1446 AH | Hijri day | on", "March 2025 | Date | off"},
         }},
        {"locations", main(AppSection::locations), {}},
        {"settings",
         main(AppSection::settings),
         {
             {"use24Hour", preference<&Preferences::use24Hour>, "on", "off"},
             {"launchAtLogin", [](Screen& s, QWidget&) { return yesNo(s.store->loginEnabled()); }, "off", "on"},
             {"ramadanIshaExtension", preference<&Preferences::ramadanIshaExtension>, "on", "off"},
             {"adjustmentsDisclosure",
              [](Screen&, QWidget& window) {
                  return yesNo(shown(ViewTesting::find<QWidget>(window, "adjustment.sunrise"), window));
              },
              "off", "on"},
             {"notificationsEnabled", settled(preference<&Preferences::notificationsEnabled>), "off", "on"},
             {"notified.fajr", notified, "fajr dhuhr asr maghrib isha", "dhuhr asr maghrib isha"},
             {"notified.dhuhr", notified, "dhuhr asr maghrib isha", "asr maghrib isha"},
             {"notified.asr", notified, "asr maghrib isha", "maghrib isha"},
             {"notified.maghrib", notified, "maghrib isha", "isha"},
             {"notified.isha", notified, "isha", ""},
             {"notificationSound", preference<&Preferences::notificationSound>, "on", "off"},
             {"imsakEnabled", preference<&Preferences::imsakEnabled>, "off", "on"},
         }},
        {"flight planner",
         main(AppSection::flights),
         {
             {"flightPlanner.ramadanIshaExtension",
              [](Screen&, QWidget& window) {
                  return yesNo(window.findChild<Orvessa::FlightPlannerView*>()->ramadanIshaExtension());
              },
              "on", "off"},
         }},
        {"tray panel",
         [preferences](Screen& s) -> QWidget& { return s.show<Orvessa::MenuView>(s.makeStore(preferences(s))); },
         {}},
    };
}

// Every check box, switch and radio button shown on a screen, by name.
std::set<std::string> togglesShown(QWidget& window)
{
    std::set<std::string> result;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->isCheckable() && shown(button, window)) {
            result.insert(button->objectName().toStdString());
        }
    }
    return result;
}

// A screen reader's Toggle (what Orca's "click" on a check box or switch sends) does what a click does: the
// screen shows the change, not only the control's own checked state.
TEST_F(AccessibilityTest, EveryToggleActsOnTheScreenReadersActionAsOnAClick)
{
    for (const ActionScreen& entry : actionScreens()) {
        SCOPED_TRACE(entry.name);
        Screen screen;
        QWidget& window = entry.build(screen);
        std::set<std::string> listed;
        for (const ToggleCase& c : entry.toggles) {
            listed.insert(c.control);
        }
        EXPECT_EQ(togglesShown(window), listed) << "every toggle of the screen is in the table";

        for (const ToggleCase& c : entry.toggles) {
            SCOPED_TRACE(c.control);
            auto* control = ViewTesting::find<QAbstractButton>(window, c.control);
            ASSERT_NE(control, nullptr);
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(control);
            ASSERT_NE(node, nullptr);
            ASSERT_NE(node->actionInterface(), nullptr);
            // The reader offers Toggle first: it is what its default action sends.
            ASSERT_FALSE(node->actionInterface()->actionNames().isEmpty());
            EXPECT_EQ(node->actionInterface()->actionNames().front(), QAccessibleActionInterface::toggleAction());
            EXPECT_EQ(c.reading(screen, window), c.before);
            const bool checked = control->isChecked();
            node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QCoreApplication::processEvents();
            EXPECT_EQ(c.reading(screen, window), c.after);
            EXPECT_EQ(control->isChecked(), !checked);
            EXPECT_EQ(bool(node->state().checked), !checked);
        }
    }
}

// A screen reader's action on an entry of a pop-up list (what Orca's "click" on it sends) chooses the entry,
// as a click or Enter in the open list does: the box shows it and tells the screen that the user chose.
TEST_F(AccessibilityTest, EveryPopUpListTakesTheScreenReadersChoice)
{
    std::set<std::string> seen;
    for (const auto& [name, build] : screens()) {
        SCOPED_TRACE(name);
        Screen screen;
        for (QWidget* window : build(screen, AppLanguage::english())) {
            for (const QPointer<QComboBox> box : window->findChildren<QComboBox*>()) {
                if (box->count() < 2) {
                    continue;
                }
                SCOPED_TRACE(box->objectName().toStdString());
                seen.insert(box->objectName().toStdString());
                QAccessibleInterface* node = QAccessible::queryAccessibleInterface(box.data());
                QAccessibleInterface* list = nullptr;
                for (int i = 0; i < node->childCount() && list == nullptr; ++i) {
                    if (node->child(i)->role() == QAccessible::List) {
                        list = node->child(i);
                    }
                }
                ASSERT_NE(list, nullptr);
                const int row = (box->currentIndex() + 1) % box->count();
                QAccessibleInterface* entry = list->child(row);
                ASSERT_NE(entry, nullptr);
                EXPECT_EQ(entry->text(QAccessible::Name), box->itemText(row));
                ASSERT_NE(entry->actionInterface(), nullptr);
                EXPECT_EQ(entry->actionInterface()->actionNames(),
                          QStringList {QAccessibleActionInterface::pressAction()});

                int chosen = -1;
                const QMetaObject::Connection told =
                    QObject::connect(box, &QComboBox::activated, [&](int index) { chosen = index; });
                entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                QCoreApplication::processEvents();
                ASSERT_TRUE(box);
                QObject::disconnect(told);
                EXPECT_EQ(box->currentIndex(), row);
                EXPECT_EQ(chosen, row);
            }
        }
    }
    // Every pop-up list of the program was met.
    EXPECT_EQ(seen, (std::set<std::string> {"language", "profile", "asr", "highLatitude", "hijriMethod", "zone",
                                            "flight.method", "flightPlanner.asr", "results.clock"}));
}

// ---- the Tab key ----

// Whether `later` may follow `earlier` in a walk down the screen: it stands lower, or on the same line
// further along the reading direction.
bool followsOnScreen(const QRect& earlier, const QRect& later, bool rightToLeft)
{
    if (later.top() >= earlier.bottom() - 2) {
        return true;
    }
    const bool sameLine = later.top() < earlier.bottom() && earlier.top() < later.bottom();
    return sameLine && (rightToLeft ? later.right() < earlier.left() + 2 : later.left() > earlier.right() - 2);
}

std::string describe(const QWidget* widget)
{
    return std::string(widget->metaObject()->className()) + " " + widget->objectName().toStdString() + " \""
           + QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget))->text(QAccessible::Name).toStdString()
           + "\"";
}

// Each window's Tab walk from its first stop, once round.
std::vector<QWidget*> walkTab(QWidget& window)
{
    window.activateWindow();
    QCoreApplication::processEvents();
    QWidget* first = window.nextInFocusChain();
    while (first != &window && !(first->isVisible() && first->isEnabled() && (first->focusPolicy() & Qt::TabFocus))) {
        first = first->nextInFocusChain();
    }
    if (QWidget* given = QApplication::focusWidget()) {
        given->clearFocus();
    }
    first->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    return tabChain();
}

// Every stop of the Tab key says what it is: a screen reader has nothing else to read there.
TEST_P(AccessibilityTest, TabNeverStopsOnAnUnnamedElement)
{
    const AppLanguage language(GetParam());
    for (const auto& [name, build] : screens()) {
        SCOPED_TRACE(name);
        Screen screen;
        QWidget* window = build(screen, language).front();
        const std::vector<QWidget*> chain = walkTab(*window);
        ASSERT_FALSE(chain.empty());
        for (QWidget* stop : chain) {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(stop);
            ASSERT_NE(node, nullptr);
            EXPECT_FALSE(node->text(QAccessible::Name).trimmed().isEmpty()) << "an unnamed stop: " << describe(stop);
        }
    }
}

// In the main window the Tab key goes as the eye does, whichever way the language runs: the sidebar at the
// leading side (its sections, then Quit at its foot), then the toolbar above the screen (Refresh), then
// the screen's controls, and from the last of them back to the sidebar. Refresh used to come only after the
// screen's last control. The direction changes while the window shows, as choosing a language does.
TEST_F(AccessibilityTest, TabInTheMainWindowGoesFromTheSidebarToTheToolbarToTheScreen)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // Today is the screen the window starts with; the others are made when they are chosen.
        for (const AppSection section : {AppSection::today, AppSection::locations, AppSection::settings}) {
            SCOPED_TRACE(Orvessa::title(section, AppLanguage::english())
                         + (direction == Qt::RightToLeft ? ", right to left" : ", left to right"));
            Screen s;
            auto& view = s.show<Orvessa::MainView>(s.makeStore(s.preferences(AppLanguage::english())));
            view.setLayoutDirection(direction);
            view.setSelected(AppSection::qibla);
            view.setSelected(section);
            view.activateWindow();
            QCoreApplication::processEvents();
            auto* sidebar = ViewTesting::find<QWidget>(view, "sidebar");
            auto* quit = ViewTesting::find<QWidget>(view, "quitButton");
            auto* refresh = ViewTesting::find<QWidget>(view, "refreshButton");
            QWidget* screen = view.screen();

            // Where they stand.
            const auto at = [&view](const QWidget* widget) { return QRect(widget->mapTo(&view, QPoint()), widget->size()); };
            if (direction == Qt::LeftToRight) {
                EXPECT_LT(at(sidebar).right(), at(screen).left());
            } else {
                EXPECT_GT(at(sidebar).left(), at(screen).right());
            }
            EXPECT_LE(at(refresh).bottom(), at(screen).top());

            EXPECT_EQ(QApplication::focusWidget(), refresh)
                << "the window's first focus marks no section as current before the user chose one";
            sidebar->setFocus(Qt::TabFocusReason);
            const std::vector<QWidget*> chain = tabChain();
            ASSERT_GT(chain.size(), 3u) << "the screen has controls";
            EXPECT_EQ(chain[0], sidebar);
            EXPECT_EQ(chain[1], quit);
            EXPECT_EQ(chain[2], refresh);
            for (std::size_t i = 3; i < chain.size(); ++i) {
                EXPECT_TRUE(screen->isAncestorOf(chain[i])) << describe(chain[i]) << " after the screen's controls";
            }
        }
    }
}

// Where rows are filled in after the screen was made, the Tab key still walks down the screen as it reads,
// each line from leading to trailing, whichever way the language runs: in Locations the saved places
// before the presets and the search, the places found under the search before the typed coordinates; in
// the flight planner the estimate before the saved flight.
TEST_F(AccessibilityTest, TabOrderFollowsTheScreen)
{
    const struct {
        const char* name;
        const char* scroll;
        std::size_t stops;
        std::function<QWidget&(Screen&)> build;
    } cases[] = {
        // Use My Location; two saved rows' Use and Remove; the two presets; query and Search; two places
        // found; three fields, the zone and Save & Use.
        {"locations", "locationsScroll", 1 + 2 * 2 + 2 + 2 + 2 + 5,
         [](Screen& s) -> QWidget& {
             AppPreferences preferences = s.preferences(AppLanguage::english());
             preferences.savedPlaces = {Place::jakarta()};
             auto& view = s.show<Orvessa::LocationsView>(s.makeStore(preferences));
             // A saved place and the places found both come after the screen was made.
             ViewTesting::find<QPushButton>(view, "presetMakkah")->click();
             s.harness.settle();
             searchBandung(s, view,
                           {foundInIndonesia("Bandung", -6.91, 107.61), foundInIndonesia("Surabaya", -7.25, 112.75)});
             EXPECT_EQ(view.findChildren<QPushButton*>("use").size(), 2);
             EXPECT_EQ(view.findChildren<QPushButton*>("saveAndUse").size(), 2);
             return view;
         }},
        // The two airports and their times, the method, Asr and the estimate button; the results' clock,
        // Save flight and Activate flight mode; Remove saved flight.
        {"flight planner", "flightPlanner.scroll", 4 + 2 + 1 + 3 + 1,
         [](Screen& s) -> QWidget& {
             storeFlight(s.harness, jakartaToJeddah(s.harness, 20), false);
             auto& view = s.show<Orvessa::FlightPlannerView>(s.makeStore(s.preferences(AppLanguage::english())));
             // The results are made with the first estimate, after the form.
             view.estimateFlightPrayers();
             QCoreApplication::processEvents();
             return view;
         }},
    };
    for (const auto& c : cases) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(std::string(c.name) + (direction == Qt::RightToLeft ? ", right to left" : ", left to right"));
            Screen screen;
            QWidget& view = c.build(screen);
            view.setLayoutDirection(direction);
            view.resize(900, 1600);
            QCoreApplication::processEvents();

            // Positions on the scrolled page, which stay where they are while the Tab key scrolls it.
            const QWidget* page = ViewTesting::find<QScrollArea>(view, c.scroll)->widget();
            std::vector<QWidget*> stops;
            for (QWidget* stop : walkTab(view)) {
                if (page->isAncestorOf(stop)) {
                    stops.push_back(stop);
                }
            }
            EXPECT_EQ(stops.size(), c.stops) << "every control of the screen is a stop";
            for (std::size_t i = 1; i < stops.size(); ++i) {
                const QRect earlier(stops[i - 1]->mapTo(page, QPoint()), stops[i - 1]->size());
                const QRect later(stops[i]->mapTo(page, QPoint()), stops[i]->size());
                EXPECT_TRUE(followsOnScreen(earlier, later, direction == Qt::RightToLeft))
                    << describe(stops[i]) << " at " << later.x() << "," << later.y() << " after "
                    << describe(stops[i - 1]) << " at " << earlier.x() << "," << earlier.y();
            }
        }
    }
}

} // namespace
