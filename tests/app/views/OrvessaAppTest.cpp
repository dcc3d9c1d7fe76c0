// Runs from its own folder, whose resource bundle adds a right-to-left language ("ar") to the installed ones.
#include "tests/app/views/ShellTesting.hpp"

#include "app/views/shell/AppAlert.hpp"
#include "app/views/shell/MainView.hpp"
#include "app/views/shell/MenuView.hpp"
#include "app/views/shell/OrvessaApp.hpp"
#include "app/views/shell/PrayerAppDelegate.hpp"
#include "app/views/today/QiblaView.hpp"

#include "PrayerCore/Flight/FlightClock.hpp"

#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ShellTesting;
using Orvessa::OrvessaApp;

namespace {

class OrvessaAppTest : public ::testing::Test {
protected:
    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<OrvessaApp> app;

    void open(const std::optional<AppPreferences>& preferences)
    {
        store = makeStore(harness, preferences);
        app = std::make_unique<OrvessaApp>(*store);
        app->start();
        QCoreApplication::processEvents();
    }
    void flush()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void TearDown() override
    {
        app.reset();
        store.reset();
        flush();
    }
};

TEST_F(OrvessaAppTest, TheScenesWithTheirIdentifiersAndSizes)
{
    open(manualPreferences());
    EXPECT_FALSE(Orvessa::PrayerAppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());

    QWidget* main = app->mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->objectName(), "main");
    EXPECT_EQ(main->windowTitle(), "Orvessa");
    EXPECT_EQ(main->size(), QSize(1020, 740));
    EXPECT_EQ(main->minimumSizeHint().expandedTo(main->minimumSize()).boundedTo(QSize(850, 620)), QSize(850, 620));
    EXPECT_EQ(app->mainView()->minimumSize(), QSize(850, 620));
    EXPECT_TRUE(main->property(Orvessa::ViewStyle::tintedWindowProperty).toBool());

    QWidget* panel = app->panelWindow();
    EXPECT_EQ(panel->objectName(), "menuPanel");
    panel->adjustSize();
    EXPECT_EQ(panel->width(), 320);
    EXPECT_FALSE(panel->property(Orvessa::ViewStyle::tintedWindowProperty).toBool());

    QWidget* settings = app->openSettings();
    EXPECT_EQ(settings->objectName(), "settings");
    EXPECT_EQ(settings->size(), QSize(620, 650));
    EXPECT_EQ(settings->windowTitle(), "Settings");
    EXPECT_EQ(app->openWindow("settings"), nullptr); // only "main" is a window scene
}

TEST_F(OrvessaAppTest, ClosingTheMainWindowKeepsTheApplicationAndReopeningStartsOnToday)
{
    open(manualPreferences());
    app->mainView()->setSelected(Orvessa::AppSection::qibla);
    app->mainWindow()->close();
    flush();
    EXPECT_EQ(app->mainWindow(), nullptr);
    app->panelWindow();
    emit app->menuView()->openWindowRequested("main");
    ASSERT_NE(app->mainWindow(), nullptr);
    EXPECT_EQ(app->mainView()->selected(), std::nullopt);
    EXPECT_EQ(app->mainView()->shownSection(), Orvessa::AppSection::today);
}

TEST_F(OrvessaAppTest, ALinkOpensTheClosedWindowOnItsSection)
{
    open(manualPreferences());
    app->mainWindow()->close();
    flush();
    app->openURL("orvessa://flight");
    ASSERT_NE(app->mainWindow(), nullptr);
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_EQ(app->mainView()->selected(), Orvessa::AppSection::flights);
    app->openURL("mailto:someone");
    EXPECT_EQ(app->mainView()->selected(), Orvessa::AppSection::flights);
}

TEST_F(OrvessaAppTest, TheTrayTitle)
{
    open(AppPreferences());
    EXPECT_EQ(app->trayTitle(), "Prayer Times");

    StoreHarness h;
    auto s = makeStore(h, manualPreferences());
    OrvessaApp withPlace(*s);
    EXPECT_EQ(withPlace.trayTitle().toStdString(), s->menuBarTitle());
    EXPECT_EQ(withPlace.trayTitle().toStdString().rfind("Asr ", 0), 0u);

    // Airborne in the last minutes of the flight: no prayer left, the route.
    StoreHarness late;
    storeFlight(late, jakartaToJeddah(late, -9.5 + 0.02));
    auto onBoard = makeStore(late, manualPreferences());
    OrvessaApp landing(*onBoard);
    EXPECT_EQ(landing.trayTitle(), "CGK → JED");
}

TEST_F(OrvessaAppTest, TheAlertShowsTheTranslatedErrorAndOKClearsIt)
{
    AppPreferences preferences = manualPreferences();
    preferences.language = AppLanguage::indonesian();
    open(preferences);
    store->setError("Saved flight could not be read. Remove the saved flight to start again.");
    flush();
    auto* alert = app->mainWindow()->findChild<QMessageBox*>("appAlert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->windowTitle(), "Orvessa");
    EXPECT_EQ(alert->informativeText().toStdString(),
              AppLanguage::indonesian().text("Saved flight could not be read. Remove the saved flight to start again."));
    auto* ok = alert->findChild<QPushButton*>("appAlertOK");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    ok->click();
    flush();
    EXPECT_EQ(store->error(), std::nullopt);
    EXPECT_EQ(app->mainWindow()->findChild<QMessageBox*>("appAlert"), nullptr);

    // A text without a translation is shown as it is.
    store->setError("Something unexpected.");
    flush();
    alert = app->mainWindow()->findChild<QMessageBox*>("appAlert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->informativeText(), "Something unexpected.");
}

TEST_F(OrvessaAppTest, AnErrorWhileTheWindowIsClosedShowsWhenItOpens)
{
    open(manualPreferences());
    app->mainWindow()->close();
    flush();
    store->setError("Could not update widgets: x");
    flush();
    app->openWindow("main");
    flush();
    EXPECT_NE(app->mainWindow()->findChild<QMessageBox*>("appAlert"), nullptr);
    EXPECT_TRUE(store->error().has_value());
}

TEST_F(OrvessaAppTest, ARightToLeftLanguageFlipsEveryScene)
{
    ASSERT_TRUE(AppLanguage("ar").isRightToLeft()) << "the test's resource bundle must hold ar.lproj";
    open(manualPreferences());
    app->panelWindow();
    app->openSettings();
    for (QWidget* window : {app->mainWindow(), app->panelWindow(), app->settingsWindow()}) {
        EXPECT_EQ(window->layoutDirection(), Qt::LeftToRight) << window->objectName().toStdString();
    }
    AppPreferences preferences = store->preferences();
    preferences.language = AppLanguage("ar");
    store->setPreferences(preferences);
    for (QWidget* window : {app->mainWindow(), app->panelWindow(), app->settingsWindow()}) {
        EXPECT_EQ(window->layoutDirection(), Qt::RightToLeft) << window->objectName().toStdString();
        EXPECT_EQ(window->locale().language(), QLocale::Arabic);
    }
    // The Qibla diagram and the flight card's Qibla row keep left to right.
    app->mainView()->setSelected(Orvessa::AppSection::qibla);
    const QWidget* dial = app->mainWindow()->findChild<QWidget*>("compassDial");
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(app->mainWindow()->findChild<QWidget*>("qiblaTitle")->layoutDirection(), Qt::RightToLeft);
}

} // namespace
