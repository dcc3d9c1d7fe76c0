#include "tests/app/views/ShellTesting.hpp"

#include "app/views/today/FlightStatusView.hpp"
#include "app/views/shell/MenuView.hpp"
#include "app/views/style/SymbolView.hpp"

#include "Heliq/Qibla.hpp"
#include "PrayerCore/Engine/PrayerFormat.hpp"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace ShellTesting;
using Orvessa::MenuView;

namespace {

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
}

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
}

TEST(MenuView, BeforeDepartureTheGroundDayWithoutACard)
{
    StoreHarness harness;
    storeFlight(harness, jakartaToJeddah(harness, 3));
    auto store = makeStore(harness, manualPreferences());
    MenuView view(*store);
    EXPECT_EQ(view.form(), MenuView::Form::day);
    EXPECT_EQ(view.findChild<Orvessa::FlightStatusView*>(), nullptr);
}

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
    line->resize(120, line->height());
    EXPECT_DOUBLE_EQ(line->property("fitScale").toDouble(), 0.85);
    EXPECT_TRUE(line->property("truncated").toBool());
    EXPECT_LE(line->height(), line->sizeHint().height());
}

} // namespace
