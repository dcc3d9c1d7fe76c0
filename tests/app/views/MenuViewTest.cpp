/*
 * Checks the menu-bar panel MenuView. It covers which of its three forms (day, flight, empty) it
 * takes from the store's place and any stored flight, and the place, Hijri date, prayer times,
 * next-prayer line, qibla and buttons it shows. It also covers the signals its buttons emit, what
 * it speaks as it opens, reading and Tab order in both layout directions, and how the next-prayer
 * line fits a narrow width. Each test builds a store from a StoreHarness, optionally after storing
 * a flight, and then a panel over it. Expected values are computed from the store and from
 * PrayerFormat, PrayerCore and Heliq rather than written out.
 */
#include "tests/app/views/ShellTesting.hpp"

#include "app/views/today/FlightStatusView.hpp"
#include "app/views/shell/MenuView.hpp"
#include "app/views/style/SymbolView.hpp"

#include "Heliq/Qibla.hpp"
#include "PrayerCore/Engine/PrayerFormat.hpp"
#include "PrayerCore/Flight/FlightClock.hpp"

#include <QAccessible>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

using namespace ShellTesting;
using Orvessa::MenuView;

namespace {

// The day form with the manual Jakarta place shows six rows including sunrise. At the harness's
// time the next prayer is Asr, and the line's countdown is wrapped in parentheses.
TEST(MenuView, TheDayAtAGlance)
{
    StoreHarness harness;
    auto store = makeStore(harness, manualPreferences());
    MenuView view(*store);
    EXPECT_EQ(view.width(), 320);
    EXPECT_EQ(view.form(), MenuView::Form::day);
    EXPECT_EQ(text(view, "menuPlace"), "Jakarta");
    EXPECT_EQ(text(view, "menuHijri"), store->hijriText());
    for (const char* prayer : {"fajr", "sunrise", "dhuhr", "asr", "maghrib", "isha"}) {
        EXPECT_NE(ViewTesting::find<QWidget>(view, ("menuRow-" + std::string(prayer)).c_str()), nullptr) << prayer;
    }
    EXPECT_EQ(text(view, "menuTitle-sunrise"), "Sunrise");
    EXPECT_EQ(text(view, "menuTime-isha"),
              PrayerFormat::time((*store->schedule())[Prayer::isha], Place::jakarta(), store->preferences()));
    const QWidget* line = ViewTesting::find<QWidget>(view, "nextPrayerLine");
    ASSERT_TRUE(shown(line, view));
    EXPECT_EQ(line->property("title").toString().toStdString(), "Asr");
    EXPECT_EQ(line->property("countdown").toString().toStdString(),
              "(" + PrayerFormat::countdown(store->next()->date, store->now(), AppLanguage()) + ")");
    // The label shows this bearing with one decimal and a degree sign, while the needle is rotated
    // by the unrounded value.
    const double bearing = Heliq::Qibla(Heliq::Coordinates {Place::jakarta().latitude, Place::jakarta().longitude}).direction;
    EXPECT_EQ(text(view, "menuQiblaTitle"), "Qibla");
    EXPECT_EQ(text(view, "menuQiblaBearing"), QString::asprintf("%.1f°", bearing).toStdString());
    EXPECT_DOUBLE_EQ(ViewTesting::find<Orvessa::SymbolView>(view, "menuQiblaNeedle")->rotation(), bearing);
    EXPECT_EQ(ViewTesting::find<Orvessa::SymbolView>(view, "menuQiblaNeedle")->tone(), Orvessa::ViewStyle::Tone::tint);
    EXPECT_EQ(text(view, "menuQiblaNote"), "Clockwise from true north · north is up");
    EXPECT_EQ(view.findChild<QPushButton*>("openApp")->text().toStdString(), "Open App");
    EXPECT_EQ(view.findChild<QPushButton*>("quit")->text().toStdString(), "Quit");
    EXPECT_EQ(ViewTesting::find<QWidget>(view, "menuIcon")->accessibleName().toStdString(),
              "Masjid al-Haram and Ka'bah · Orvessa");
}

// With no place the panel takes the empty form: the product name as header and one message line.
// Its spoken name joins the localized panel name and that message.
TEST(MenuView, WithoutAPlaceOneLineAndTheProductName)
{
    StoreHarness harness;
    AppPreferences preferences;
    preferences.language = AppLanguage::indonesian();
    auto store = makeStore(harness, preferences);
    MenuView view(*store);
    EXPECT_EQ(view.form(), MenuView::Form::empty);
    EXPECT_EQ(text(view, "menuPlace"), "Orvessa");
    EXPECT_EQ(text(view, "menuEmpty"), AppLanguage::indonesian().text("Open the app to set your location."));
    EXPECT_EQ(view.findChild<QPushButton*>("openApp")->text().toStdString(), "Buka Aplikasi");
    // Heard as the panel opens: what it is and what it shows.
    EXPECT_EQ(view.spokenName().toStdString(), "Panel Orvessa: Buka aplikasi untuk mengatur lokasi Anda.");
}

// jakartaToJeddah takes hours to departure, so a negative value puts the flight in the air; the
// card then replaces the prayer times.
TEST(MenuView, AirborneOnlyTheFlightCardUnderTheHeader)
{
    StoreHarness harness;
    storeFlight(harness, jakartaToJeddah(harness, -1));
    AppPreferences preferences;
    auto store = makeStore(harness, preferences);
    MenuView view(*store);
    EXPECT_EQ(view.form(), MenuView::Form::flight);
    EXPECT_NE(view.findChild<Orvessa::FlightStatusView*>(), nullptr);
    EXPECT_EQ(ViewTesting::find<QWidget>(view, "menuTimes"), nullptr);
    // No place chosen: during the flight the place in use is the departure airport.
    EXPECT_EQ(text(view, "menuPlace"), store->effectivePlace()->name);
    EXPECT_NE(view.findChild<QPushButton*>("quit"), nullptr);
    // Heard as the panel opens: the next prayer on board, in UTC as the card shows it.
    const auto next = store->inFlightEstimate()->nextPrayer(store->now());
    ASSERT_TRUE(next.has_value());
    const std::string utc = PrayerCore::format(PrayerCore::FlightClock::utc, next->date,
                                               store->inFlightEstimate()->plan, preferences, false);
    EXPECT_EQ(view.spokenName().toStdString(), "Orvessa panel: " + store->effectivePlace()->name + ", next prayer "
                                                    + title(next->prayer, preferences.language) + " at " + utc);
}

// A departure three hours away leaves the panel in the day form with no flight card.
TEST(MenuView, BeforeDepartureTheGroundDayWithoutACard)
{
    StoreHarness harness;
    storeFlight(harness, jakartaToJeddah(harness, 3));
    auto store = makeStore(harness, manualPreferences());
    MenuView view(*store);
    EXPECT_EQ(view.form(), MenuView::Form::day);
    EXPECT_EQ(view.findChild<Orvessa::FlightStatusView*>(), nullptr);
}

// The order matters: Open App first asks for the "main" window and then for activation, and Quit
// only asks to quit.
TEST(MenuView, OpenAppOpensTheMainSceneThenActivatesAndQuitAsksToQuit)
{
    StoreHarness harness;
    auto store = makeStore(harness, manualPreferences());
    MenuView view(*store);
    std::vector<std::string> requests;
    QObject::connect(&view, &MenuView::openWindowRequested,
                     [&](const QString& id) { requests.push_back("open " + id.toStdString()); });
    QObject::connect(&view, &MenuView::activateRequested, [&] { requests.push_back("activate"); });
    QObject::connect(&view, &MenuView::quitRequested, [&] { requests.push_back("quit"); });
    view.findChild<QPushButton*>("openApp")->click();
    view.findChild<QPushButton*>("quit")->click();
    EXPECT_EQ(requests, (std::vector<std::string> {"open main", "activate", "quit"}));
}

// What a screen reader reads, in the order it reads it: every named element that holds no other, top down.
void readingOrder(QAccessibleInterface* node, std::vector<QAccessibleInterface*>& into)
{
    // An invisible node is skipped along with everything under it. Only leaves with a non-blank
    // name are collected, in depth-first child order, which is the order the reader visits them.
    if (node == nullptr || node->state().invisible) {
        return;
    }
    if (node->childCount() == 0) {
        if (!node->text(QAccessible::Name).trimmed().isEmpty()) {
            into.push_back(node);
        }
        return;
    }
    for (int i = 0; i < node->childCount(); ++i) {
        readingOrder(node->child(i), into);
    }
}

// Whether `later` may follow `earlier` in a walk down the screen: it stands lower, or on the same line
// further along the reading direction.
bool followsOnScreen(const QRect& earlier, const QRect& later, bool rightToLeft)
{
    // A 2-pixel slack allows a slight overlap: if earlier ends at y 40, a later element whose top
    // is at 38 still counts as lower.
    if (later.top() >= earlier.bottom() - 2) {
        return true;
    }
    // Elements whose vertical ranges overlap share a line and must then advance in the reading
    // direction, with the same slack. Left to right, an earlier right edge of 100 allows a later
    // left edge of 99.
    const bool sameLine = later.top() < earlier.bottom() && earlier.top() < later.bottom();
    return sameLine && (rightToLeft ? later.right() < earlier.left() + 2 : later.left() > earlier.right() - 2);
}

// A screen reader walks the panel as it stands on the screen, from the place name down to the buttons,
// whichever body it shows and whichever way the language runs; so does the Tab key.
TEST(MenuView, ItReadsAndTabsDownTheScreen)
{
    // A negative flightHours puts the flight under way, giving the flight form.
    const struct {
        const char* name;
        std::optional<double> flightHours;
        bool withPlace;
        MenuView::Form form;
        const char* firstAfterHeader;
    } cases[] = {
        {"the day", std::nullopt, true, MenuView::Form::day, "menuHijri"},
        {"in flight", -3.0, true, MenuView::Form::flight, "flightRoute"},
        {"without a place", std::nullopt, false, MenuView::Form::empty, "menuEmpty"},
    };
    for (const auto& c : cases) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(std::string(c.name) + (direction == Qt::RightToLeft ? ", right to left" : ", left to right"));
            StoreHarness harness;
            if (c.flightHours) {
                storeFlight(harness, jakartaToJeddah(harness, *c.flightHours));
            }
            auto store = makeStore(harness, c.withPlace ? manualPreferences() : AppPreferences {});
            QWidget window;
            window.setLayoutDirection(direction);
            // Parented to the window, the view inherits its layout direction and is deleted with
            // it.
            auto* view = new MenuView(*store, &window);
            window.adjustSize();
            window.show();
            // Events are processed so layout and geometry settle before the accessible rectangles
            // are read.
            QCoreApplication::processEvents();
            ASSERT_EQ(view->form(), c.form);

            std::vector<QAccessibleInterface*> read;
            readingOrder(QAccessible::queryAccessibleInterface(view), read);
            std::vector<std::string> names;
            for (QAccessibleInterface* node : read) {
                names.push_back(node->object() ? node->object()->objectName().toStdString() : std::string());
            }
            // Five is the least the checks below need: icon, place, first element after the header
            // and the two buttons.
            ASSERT_GE(names.size(), 5u);
            EXPECT_EQ(names[0], "menuIcon");
            EXPECT_EQ(names[1], "menuPlace");
            EXPECT_EQ(names[2], c.firstAfterHeader);
            EXPECT_EQ(names[names.size() - 2], "openApp");
            EXPECT_EQ(names.back(), "quit");
            // Each element read must follow the one before it on screen, so reading order matches
            // the visual order.
            for (std::size_t i = 1; i < read.size(); ++i) {
                EXPECT_TRUE(followsOnScreen(read[i - 1]->rect(), read[i]->rect(), direction == Qt::RightToLeft))
                    << read[i]->text(QAccessible::Name).toStdString() << " after "
                    << read[i - 1]->text(QAccessible::Name).toStdString();
            }

            // Tab: the two buttons, leading first, and round again.
            window.activateWindow();
            // Focus and key delivery depend on an active window, so this waits for activation
            // before pressing Tab.
            ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
            view->findChild<QPushButton*>("openApp")->setFocus(Qt::TabFocusReason);
            std::vector<std::string> stops;
            // Three presses record each focus stop; returning to openApp after quit shows the Tab
            // chain holds just the two buttons.
            for (int presses = 0; presses < 3; ++presses) {
                QWidget* focused = QApplication::focusWidget();
                ASSERT_NE(focused, nullptr);
                stops.push_back(focused->objectName().toStdString());
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QApplication::sendEvent(focused, &tab);
            }
            EXPECT_EQ(stops, (std::vector<std::string> {"openApp", "quit", "openApp"}));
        }
    }
}

// At its natural width the line is unscaled and whole. At 120 pixels it shrinks only to 0.85 of
// its size and then truncates, and it never grows taller than its size hint.
TEST(MenuView, ALongNextPrayerLineShrinksToNoLessThanEightyFivePercentThenCuts)
{
    StoreHarness harness;
    auto store = makeStore(harness, manualPreferences());
    MenuView view(*store);
    view.adjustSize();
    view.show();
    QCoreApplication::processEvents();
    QWidget* line = ViewTesting::find<QWidget>(view, "nextPrayerLine");
    EXPECT_DOUBLE_EQ(line->property("fitScale").toDouble(), 1.0);
    EXPECT_FALSE(line->property("truncated").toBool());
    // The properties are read without processing events first, so the line must refit as part of
    // its resize handling.
    line->resize(120, line->height());
    EXPECT_DOUBLE_EQ(line->property("fitScale").toDouble(), 0.85);
    EXPECT_TRUE(line->property("truncated").toBool());
    EXPECT_LE(line->height(), line->sizeHint().height());
}

} // namespace
