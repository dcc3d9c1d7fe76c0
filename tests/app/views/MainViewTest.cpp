/*
 * Checks the main window shell. It covers the section list's raw values, titles and symbols in
 * sidebar order, and how links with the app's scheme map to a section. It also covers how MainView
 * swaps its detail screen, footer, spinner and refresh behaviour as the sidebar, links and store
 * change. The fixture builds a store from a StoreHarness and preferences and then a MainView that
 * holds that store by reference. The view must therefore go before the store, which TearDown
 * enforces. Harness fakes such as the clock and location service drive the store, and settle()
 * runs their queued work.
 */
#include "tests/app/views/ShellTesting.hpp"

#include "app/views/planner/FlightPlannerView.hpp"
#include "app/views/settings/LocationsView.hpp"
#include "app/views/timetables/RamadanView.hpp"
#include "app/views/settings/SettingsView.hpp"
#include "app/views/timetables/TimetableView.hpp"
#include "app/views/style/BusyIndicator.hpp"
#include "app/views/shell/MainView.hpp"
#include "app/views/shell/MenuView.hpp"
#include "app/views/style/NameLabel.hpp"
#include "app/views/today/QiblaView.hpp"
#include "app/views/today/TodayView.hpp"

#include <QListWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace ShellTesting;
using Orvessa::AppSection;
using Orvessa::MainView;

namespace {

// The table's row order is the sidebar order, so index i of allCases must be row i.
TEST(AppSection, RawValuesTitlesAndSymbolsInSidebarOrder)
{
    const std::vector<std::tuple<AppSection, std::string, std::string, std::string>> table {
        {AppSection::today, "today", "Today", "sun.max"},
        {AppSection::flights, "flights", "Flight planner", "airplane"},
        {AppSection::ramadan, "ramadan", "Ramadan", "moon.stars"},
        {AppSection::timetable, "timetable", "Timetable", "calendar"},
        {AppSection::qibla, "qibla", "Qibla", "location.north.circle"},
        {AppSection::locations, "locations", "Locations", "globe.asia.australia"},
        {AppSection::settings, "settings", "Settings", "slider.horizontal.3"},
    };
    // Asserting the count first keeps the loop from indexing allCases past its end when the two
    // lengths differ.
    ASSERT_EQ(allCases<AppSection>().size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& [section, raw, title, symbol] = table[i];
        EXPECT_EQ(allCases<AppSection>()[i], section);
        EXPECT_EQ(Orvessa::rawValue(section), raw);
        EXPECT_EQ(Orvessa::title(section, AppLanguage()), title);
        EXPECT_EQ(Orvessa::symbolName(section), symbol);
        EXPECT_EQ(fromRawValue<AppSection>(raw), section);
    }
    EXPECT_EQ(Orvessa::title(AppSection::today, AppLanguage::indonesian()), "Hari Ini");
    // Raw values are lower-case identifiers, so a title such as "Today" is rejected, as is the
    // empty string.
    EXPECT_EQ(fromRawValue<AppSection>("Today"), std::nullopt);
    EXPECT_EQ(fromRawValue<AppSection>(""), std::nullopt);
}

// Matching is exact: no case folding, no trimming and no prefix match, so "flight" is not
// "flights".
TEST(AppSection, IsCreatedFromItsExactRawValueOnly)
{
    const std::vector<std::pair<const char*, std::optional<AppSection>>> table {
        {"today", AppSection::today},
        {"flights", AppSection::flights},
        {"flight", std::nullopt},
        {"Today", std::nullopt},
        {"TODAY", std::nullopt},
        {" today", std::nullopt},
        {"today ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [raw, section] : table) {
        EXPECT_EQ(fromRawValue<AppSection>(raw), section) << '"' << raw << '"';
    }
}

// Only the exact lower-case scheme "orvessa" is accepted; anything else gives nullopt. With that
// scheme, a host of exactly "flight" selects flights whatever follows it (slash, query, fragment,
// user info, port or path). Any other host falls back to today, including empty, differently
// cased, percent-encoded or "flights" itself. Strings that are not well-formed URLs, such as ones
// with spaces, a newline, a non-ASCII host or a bad escape, give nullopt.
TEST(MainViewLinks, SchemeAndHostAreComparedExactly)
{
    ViewTesting::application();
    const std::vector<std::pair<const char*, std::optional<AppSection>>> table {
        {"orvessa://flight", AppSection::flights},
        {"orvessa://flight/", AppSection::flights},
        {"orvessa://flight?x=1#y", AppSection::flights},
        {"orvessa://user@flight:80/path", AppSection::flights},
        {"orvessa://today", AppSection::today},
        {"orvessa://FLIGHT", AppSection::today},
        {"orvessa://Flight", AppSection::today},
        {"orvessa://", AppSection::today},
        {"orvessa:flight", AppSection::today},
        {"orvessa:", AppSection::today},
        {"orvessa://flights", AppSection::today},
        {"orvessa://fl%69ght", AppSection::today},
        {"ORVESSA://flight", std::nullopt},
        {"Orvessa://today", std::nullopt},
        {"https://flight", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"flight", std::nullopt},
        {"", std::nullopt},
        {"://flight", std::nullopt},
        {"orvessa ://flight", std::nullopt},
        {"orvessa://fli ght", std::nullopt},
        {"orvessa://flight\n", std::nullopt},
        {"orvessa://flïght", std::nullopt},
        {"orvessa://%zz", std::nullopt},
        {"1orvessa://flight", std::nullopt},
    };
    for (const auto& [url, expected] : table) {
        EXPECT_EQ(MainView::sectionForURL(QString::fromUtf8(url)), expected) << url;
    }
    // Only the host is compared, so a 100000-character path is still accepted.
    const QString huge = QStringLiteral("orvessa://flight/") + QString(100000, QLatin1Char('a'));
    EXPECT_EQ(MainView::sectionForURL(huge), AppSection::flights);
}

// Members are destroyed in reverse order, so the harness outlives the store and the view that
// depend on it.
class MainViewTest : public ::testing::Test {
protected:
    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<MainView> view;

    // The view keeps a reference to the store, so the store built here must stay alive as long as
    // the view does.
    void open(const std::optional<AppPreferences>& preferences)
    {
        store = makeStore(harness, preferences);
        view = std::make_unique<MainView>(*store);
    }
    // Delivers only DeferredDelete events, so objects released with deleteLater are really
    // destroyed before children are counted.
    void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // The view goes first because it still refers to the store; the flush then destroys anything
    // either one scheduled for deferred deletion.
    void TearDown() override
    {
        view.reset();
        store.reset();
        flush();
    }
};

// With nothing selected the detail area still shows the Today screen and title, while selected()
// stays empty and no sidebar row is highlighted.
TEST_F(MainViewTest, StartsWithoutASelectionShowingToday)
{
    open(manualPreferences());
    EXPECT_EQ(view->selected(), std::nullopt);
    EXPECT_TRUE(view->findChild<QListWidget*>("sidebar")->selectedItems().isEmpty());
    EXPECT_NE(dynamic_cast<Orvessa::TodayView*>(view->screen()), nullptr);
    EXPECT_EQ(text(*view, "detailTitle"), "Today");
    EXPECT_EQ(text(*view, "sidebarTitle"), "Prayer Times");
    const auto* sidebar = view->findChild<QListWidget*>("sidebar");
    ASSERT_EQ(sidebar->count(), 7);
    EXPECT_EQ(sidebar->item(1)->text().toStdString(), "Flight planner");
}

TEST_F(MainViewTest, ChoosingARowShowsItsScreenAndTitle)
{
    open(manualPreferences());
    auto* sidebar = view->findChild<QListWidget*>("sidebar");
    // Row 4 is qibla, the fifth case of AppSection in sidebar order.
    sidebar->setCurrentRow(4);
    EXPECT_EQ(view->selected(), AppSection::qibla);
    EXPECT_NE(dynamic_cast<Orvessa::QiblaView*>(view->screen()), nullptr);
    EXPECT_EQ(text(*view, "detailTitle"), "Qibla");
    // Every other section shows its own screen under its title.
    const std::vector<std::tuple<int, std::function<bool(QWidget*)>, const char*>> rows {
        {1, [](QWidget* w) { return dynamic_cast<Orvessa::FlightPlannerView*>(w) != nullptr; }, "Flight planner"},
        {2, [](QWidget* w) { return dynamic_cast<Orvessa::RamadanView*>(w) != nullptr; }, "Ramadan"},
        {3, [](QWidget* w) { return dynamic_cast<Orvessa::TimetableView*>(w) != nullptr; }, "Timetable"},
        {5, [](QWidget* w) { return dynamic_cast<Orvessa::LocationsView*>(w) != nullptr; }, "Locations"},
        {6, [](QWidget* w) { return dynamic_cast<Orvessa::SettingsView*>(w) != nullptr; }, "Settings"},
    };
    // Each row change replaces the detail screen and its title.
    for (const auto& [row, isScreen, title] : rows) {
        sidebar->setCurrentRow(row);
        EXPECT_TRUE(isScreen(view->screen())) << title;
        EXPECT_EQ(text(*view, "detailTitle"), title);
    }
    // Once deferred deletes run, the Qibla screen from the first choice is gone, so old screens
    // are not kept as children.
    flush();
    EXPECT_EQ(view->findChildren<Orvessa::QiblaView*>().size(), 0);
}

// Every openURL call emits activateRequested, including an https link and a 5000-character string
// that match no section. Those calls leave the selection unchanged, so four calls give four
// requests.
TEST_F(MainViewTest, LinksChooseTheirSectionAndAlwaysAskToComeForward)
{
    open(manualPreferences());
    int forward = 0;
    QObject::connect(view.get(), &MainView::activateRequested, [&forward] { ++forward; });
    view->openURL("orvessa://flight");
    EXPECT_EQ(view->selected(), AppSection::flights);
    // A link also moves the sidebar to the chosen row, keeping the list and selected() in step.
    EXPECT_EQ(view->findChild<QListWidget*>("sidebar")->currentRow(), 1);
    view->openURL("https://example.org");
    EXPECT_EQ(view->selected(), AppSection::flights);
    view->openURL("orvessa://today");
    EXPECT_EQ(view->selected(), AppSection::today);
    view->openURL(QString(5000, QLatin1Char('x')));
    EXPECT_EQ(view->selected(), AppSection::today);
    EXPECT_EQ(forward, 4);
}

// With a manual place the footer shows its name and zone. With default preferences and no place,
// it shows a welcome and the product name instead, in the chosen language, as do the title and
// refresh button.
TEST_F(MainViewTest, TheFooterNamesThePlaceOrWelcomes)
{
    open(manualPreferences());
    EXPECT_EQ(text(*view, "footerName"), "Jakarta");
    EXPECT_EQ(text(*view, "footerZone"), "Asia/Jakarta");

    // A separate harness and store are used because the fixture's members are already bound to the
    // first view.
    StoreHarness h;
    AppPreferences preferences;
    preferences.language = AppLanguage::indonesian();
    auto s = makeStore(h, preferences);
    MainView v(*s);
    EXPECT_EQ(text(v, "footerName"), "Selamat datang");
    EXPECT_EQ(text(v, "footerZone"), "Orvessa");
    EXPECT_EQ(text(v, "detailTitle"), "Hari Ini");
    EXPECT_EQ(v.findChild<QToolButton*>("refreshButton")->text().toStdString(), "Muat ulang");
    EXPECT_EQ(v.findChild<QToolButton*>("refreshButton")->toolTip().toStdString(), "Muat ulang waktu salat dan lokasi");
}

// The spinner follows store->locationBusy() even for a request the view did not start. It is
// hidden before the request, shown while it runs and hidden again once it fails.
TEST_F(MainViewTest, TheSpinnerShowsExactlyWhileALocationRequestIsOutstanding)
{
    AppPreferences preferences;
    preferences.automaticLocation = true;
    store = makeStore(harness, preferences);
    view = std::make_unique<MainView>(*store);
    const auto* spinner = view->findChild<Orvessa::BusyIndicator*>("locationSpinner");
    EXPECT_FALSE(shown(spinner, *view));
    // The fake location service must report permission before the request, or the store would not
    // start one.
    harness.location.status = static_cast<int>(platform::LocationAuthorizationStatus::authorizedWhenInUse);
    store->requestLocation(); // started elsewhere than in this view
    harness.settle();
    ASSERT_TRUE(store->locationBusy());
    EXPECT_TRUE(shown(spinner, *view));
    harness.location.fail();
    harness.settle();
    EXPECT_FALSE(store->locationBusy());
    EXPECT_FALSE(shown(spinner, *view));
}

// Each pass uses a fresh harness, so request counts from one setting cannot leak into the other.
TEST_F(MainViewTest, RefreshAsksForALocationOnlyWithAutomaticLocation)
{
    for (const bool automatic : {false, true}) {
        StoreHarness h;
        AppPreferences preferences = manualPreferences();
        preferences.automaticLocation = automatic;
        auto s = makeStore(h, preferences);
        h.location.status = static_cast<int>(platform::LocationAuthorizationStatus::authorizedWhenInUse);
        MainView v(*s);
        // Counting from here excludes any request made while the store and view were built, so
        // only the click is measured.
        const int before = h.location.locationRequests;
        h.clock.current = h.clock.current + 3600;
        v.findChild<QToolButton*>("refreshButton")->click();
        // In both settings the click refreshes the store's time to the advanced fake clock; only
        // the location request depends on the setting.
        EXPECT_EQ(s->now(), h.clock.current) << automatic;
        EXPECT_EQ(h.location.locationRequests - before, automatic ? 1 : 0) << automatic;
    }
}

} // namespace

namespace {

// Ticking the fake clock four times must update the window in place. The same screen object and
// the same number of widgets remain after deferred deletes are flushed, so nothing was rebuilt.
TEST(MainViewTick, TheTickKeepsTheWindowsWidgets)
{
    StoreHarness harness;
    auto store = makeStore(harness, manualPreferences());
    MainView view(*store);
    QWidget* screen = view.screen();
    const int widgets = view.findChildren<QWidget*>().size();
    for (int i = 0; i < 4; ++i) {
        tick(harness);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.screen(), screen);
    EXPECT_EQ(view.findChildren<QWidget*>().size(), widgets);
}

} // namespace

namespace {

// Two saved places of one name, and the place in use one of them (a copy made by a new search) or the
// system location beside a saved place of its name: wherever the place in use is named, it reads apart.
TEST(MainViewTwins, ThePlaceInUseReadsApartFromItsSavedTwinOnEveryScreen)
{
    // The place in use is a copy with slightly different coordinates from one saved twin. Rounded
    // to two decimals, -6.92225 and 107.60691 read -6.92, 107.61, which is the expected suffix.
    const std::string westJava = "Bandung, West Java, Indonesia";
    const auto place = [](std::string name, double latitude, double longitude) {
        return Place {UUID::random(), std::move(name), latitude, longitude, "Asia/Jakarta"};
    };
    struct Case {
        const char* what;
        AppPreferences preferences;
        std::optional<platform::Location> fix;
        std::string shown;
    };
    AppPreferences twins = manualPreferences(place(westJava, -6.92225, 107.60691));
    twins.savedPlaces = {place(westJava, -6.92222, 107.60694), place(westJava, -7.3993, 108.2607)};
    AppPreferences here;
    here.automaticLocation = true;
    here.savedPlaces = {place("Current location", -6.9175, 107.6191)};
    // For the system place the fix is used: -6.2088 and 106.8456 round to -6.21 and 106.85.
    const Case cases[] = {
        {"a saved twin in use", twins, std::nullopt, westJava + " · -6.92, 107.61"},
        {"the system place", here, platform::Location {-6.2088, 106.8456, 20, Heliq::Date {}}, "Current location · -6.21, 106.85"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreHarness harness;
        auto store = makeStore(harness, c.preferences);
        // Only the system case asks for a fix; its timestamp is set to the fake clock's current
        // time so the store gets a fix dated now.
        if (c.fix) {
            harness.location.status = static_cast<int>(platform::LocationAuthorizationStatus::authorizedWhenInUse);
            store->requestLocation();
            platform::Location fix = *c.fix;
            fix.timestamp = harness.clock.current;
            harness.location.answer({fix});
            harness.settle();
        }
        MainView view(*store);
        Orvessa::MenuView tray(*store);
        EXPECT_EQ(text(view, "footerName"), c.shown);
        EXPECT_EQ(text(*view.screen(), "placeName"), c.shown) << "Today";
        EXPECT_EQ(text(tray, "menuPlace"), c.shown);
        // On the panel's one line the name is shortened where it must be, never the coordinates.
        tray.show();
        QCoreApplication::processEvents();
        // The coordinates are everything from the last " · " on; the panel's single line may
        // shorten the name but must keep this suffix whole.
        const std::string coordinates = c.shown.substr(c.shown.rfind(" · "));
        const QString shown = tray.findChild<Orvessa::NameLabel*>("menuPlace")->shownText();
        EXPECT_TRUE(shown.endsWith(QString::fromStdString(coordinates))) << shown.toStdString();
        auto* sidebar = view.findChild<QListWidget*>("sidebar");
        // Row 3 is the timetable, whose place line adds the zone after the distinguished name.
        sidebar->setCurrentRow(3);
        EXPECT_EQ(text(*view.screen(), "placeLine"), c.shown + " · Asia/Jakarta") << "Timetable";
        sidebar->setCurrentRow(4);
        EXPECT_EQ(text(*view.screen(), "qiblaPlace"), c.shown) << "Qibla";
        // The coordinate suffix exists only in what is shown; the stored place keeps its plain
        // name.
        EXPECT_EQ(store->effectivePlace()->name.find(" · "), std::string::npos) << "the place keeps its own name";
        // Delivered each pass so deleted screens go while this pass's store and view still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
