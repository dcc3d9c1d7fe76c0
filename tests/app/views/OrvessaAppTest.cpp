// Runs from its own folder, whose resource bundle adds a right-to-left language ("ar") to the installed ones.
#include "tests/app/views/ShellTesting.hpp"

#include "app/views/shell/AppAlert.hpp"
#include "app/views/shell/MainView.hpp"
#include "app/views/shell/MenuView.hpp"
#include "app/views/shell/OrvessaApp.hpp"
#include "app/views/shell/PrayerAppDelegate.hpp"
#include "app/views/today/QiblaView.hpp"

#include "PrayerCore/Engine/PrayerFormat.hpp"
#include "PrayerCore/Flight/FlightClock.hpp"
#include "services/desktop/StatusNotifierItem.hpp"
#include "tests/services/desktop/PrivateBus.hpp"

#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>


using namespace ShellTesting;
using Orvessa::OrvessaApp;

namespace {

void pressQuitShortcut(QWidget* window)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("\x11"));
    QApplication::sendEvent(window, &press);
}

class OrvessaAppTest : public ::testing::Test {
protected:
    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<OrvessaApp> app;
    std::unique_ptr<platform::StatusNotifierItem> item;
    int quits = 0;
    std::vector<std::pair<QString, QString>> notices;

    void open(const std::optional<AppPreferences>& preferences)
    {
        store = makeStore(harness, preferences);
        app = std::make_unique<OrvessaApp>(*store);
        QObject::connect(app.get(), &OrvessaApp::quitRequested, [this] { ++quits; });
        QObject::connect(app.get(), &OrvessaApp::backgroundNotice,
                         [this](const QString& title, const QString& body) { notices.push_back({title, body}); });
        if (item) {
            app->setStatusNotifierItem(item.get());
        }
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
        item.reset();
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

// The settings window has no button of its own: the desktop's preferences key in the main window opens it,
// and again raises the one that is open. Qt names that key on no Linux desktop, so it is Ctrl+, there.
TEST_F(OrvessaAppTest, CtrlCommaInTheMainWindowOpensTheSettingsWindow)
{
    open(manualPreferences());
    QWidget* main = app->mainWindow();
    main->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return main->isActiveWindow(); }));
    const auto press = [](QWidget* target, QKeyCombination key) {
        QKeyEvent event(QEvent::KeyPress, key.key(), key.keyboardModifiers());
        QApplication::sendEvent(target, &event);
    };
    press(main, Qt::Key_Comma); // without Ctrl, a comma is only a comma
    EXPECT_EQ(app->settingsWindow(), nullptr);
    press(main, Qt::CTRL | Qt::Key_Comma);
    ASSERT_NE(app->settingsWindow(), nullptr);
    EXPECT_TRUE(app->settingsWindow()->isVisible());

    QWidget* settings = app->settingsWindow();
    main->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return main->isActiveWindow(); }));
    press(main, Qt::CTRL | Qt::Key_Comma);
    EXPECT_EQ(app->settingsWindow(), settings);
    EXPECT_TRUE(waitUntil([&] { return settings->isActiveWindow(); }));
}

// Escape and Ctrl+W close the settings window wherever its focus is, as desktop settings windows close;
// an open pop-up list or the reset question takes Escape for itself, and only it closes. The same keys
// leave the main window open, also on its Settings section.
TEST_F(OrvessaAppTest, EscapeAndCtrlWCloseTheSettingsWindowOnly)
{
    open(manualPreferences());
    const auto press = [](QKeyCombination key) {
        QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                            : QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent event(QEvent::KeyPress, key.key(), key.keyboardModifiers());
        QApplication::sendEvent(target, &event);
    };
    const auto settingsOpen = [&](const char* focused) -> QWidget* {
        QWidget* window = app->openSettings();
        if (!waitUntil([&] { return window->isActiveWindow(); })) {
            ADD_FAILURE() << "the settings window never became active";
            return nullptr;
        }
        if (auto* control = window->findChild<QWidget*>(QString::fromUtf8(focused))) {
            control->setFocus(Qt::TabFocusReason);
        } else {
            ADD_FAILURE() << "no " << focused;
        }
        return window;
    };
    const struct {
        const char* focused;
        QKeyCombination key;
    } closing[] = {
        {"use24Hour", Qt::Key_Escape},
        {"language", Qt::Key_Escape},
        {"resetSettings", Qt::Key_Escape},
        {"use24Hour", Qt::CTRL | Qt::Key_W},
        {"profile", Qt::CTRL | Qt::Key_W},
    };
    for (const auto& c : closing) {
        SCOPED_TRACE(std::string(c.focused) + " " + QKeySequence(c.key).toString().toStdString());
        QPointer<QWidget> window = settingsOpen(c.focused);
        ASSERT_TRUE(window);
        press(c.key);
        flush();
        EXPECT_FALSE(window) << "closed, and gone";
        EXPECT_EQ(app->settingsWindow(), nullptr);
    }

    // The language's pop-up list open: Escape closes the list only, the next one the window.
    QPointer<QWidget> window = settingsOpen("language");
    ASSERT_TRUE(window);
    auto* language = window->findChild<QComboBox*>("language");
    language->showPopup();
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    flush();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // The reset question open: Escape answers it with Cancel and leaves the window.
    window->findChild<QPushButton*>("resetSettings")->click();
    auto* question = window->findChild<QMessageBox*>("resetConfirmation");
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(waitUntil([&] { return question->isActiveWindow(); }));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(question->focusWidget() ? question->focusWidget() : question, &escape);
    flush();
    EXPECT_EQ(window->findChild<QMessageBox*>("resetConfirmation"), nullptr);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    window->close();
    flush();

    // The main window, on its Settings section, stays.
    app->mainView()->setSelected(Orvessa::AppSection::settings);
    QWidget* main = app->mainWindow();
    main->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return main->isActiveWindow(); }));
    main->findChild<QWidget*>("use24Hour")->setFocus(Qt::TabFocusReason);
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape), Qt::CTRL | Qt::Key_W}) {
        press(key);
        flush();
        ASSERT_EQ(app->mainWindow(), main);
        EXPECT_TRUE(main->isVisible());
    }
    EXPECT_EQ(quits, 0);
}

// The focus changes in one window, each with the name a screen reader says for it: Qt tells the reader of
// a focus change as the widget receives its focus event.
class FocusLog final : public QObject {
public:
    explicit FocusLog(const QWidget& window) : window_(window) { qApp->installEventFilter(this); }

    std::vector<std::string> heard;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == &window_) {
            heard.push_back(QAccessible::queryAccessibleInterface(watched)->text(QAccessible::Name).toStdString());
        }
        return false;
    }

private:
    const QWidget& window_;
};

// However the panel is opened (a click on the tray icon, the tray item's Activate, the desktop's keyboard
// navigation all toggle it), the focus goes to its first control, so that a screen reader hears it open;
// the panel is one of the windows the reader is shown. Escape closes it, and so does another window taking
// the focus, as they close a menu; opened again, it starts again at its first control.
TEST_F(OrvessaAppTest, TheOpenedPanelHoldsTheFocusAndClosesOnEscapeOrWhenLeft)
{
    open(manualPreferences());
    QWidget* panel = app->panelWindow();
    FocusLog focus(*panel);
    auto* openApp = panel->findChild<QPushButton*>("openApp");
    auto* quit = panel->findChild<QPushButton*>("quit");
    auto opened = [&] {
        return waitUntil([&] { return panel->isActiveWindow() && QApplication::focusWidget() == openApp; });
    };

    app->togglePanel();
    ASSERT_TRUE(opened());
    EXPECT_EQ(focus.heard, std::vector<std::string> {"Open App"});
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    bool listed = false;
    for (int i = 0; i < application->childCount(); ++i) {
        listed = listed || application->child(i)->object() == panel;
    }
    EXPECT_TRUE(listed) << "the panel is among the windows a screen reader is shown";

    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(openApp, &tab);
    ASSERT_EQ(QApplication::focusWidget(), quit);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(quit, &escape);
    EXPECT_FALSE(panel->isVisible());

    // Back in the main window, the user opens the panel again.
    app->mainWindow()->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return app->mainWindow()->isActiveWindow(); }));
    focus.heard.clear();
    app->togglePanel();
    ASSERT_TRUE(opened());
    EXPECT_EQ(focus.heard, std::vector<std::string> {"Open App"});

    app->mainWindow()->activateWindow();
    EXPECT_TRUE(waitUntil([&] { return !panel->isVisible(); }));
    EXPECT_EQ(quits, 0);
}

// A dialog that blocks the whole application (the Timetable's file chooser) would leave a panel opened over
// it without the focus or the keys, and nothing but the tray would close it: the tray brings the dialog
// forward instead. A dialog that blocks only the main window (the alert) leaves the panel to work as ever.
TEST_F(OrvessaAppTest, TheTrayOverABlockingDialogBringsTheDialogForward)
{
    const struct {
        const char* name;
        Qt::WindowModality modality;
        bool panelOpens;
    } cases[] = {
        {"the whole application", Qt::ApplicationModal, false},
        {"the main window only", Qt::WindowModal, true},
    };
    open(manualPreferences());
    QWidget* panel = app->panelWindow();
    auto* openApp = panel->findChild<QPushButton*>("openApp");
    const auto panelHasTheFocus = [&] { return panel->isActiveWindow() && QApplication::focusWidget() == openApp; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog(app->mainWindow());
        dialog.setWindowModality(c.modality);
        dialog.show();
        ASSERT_TRUE(waitUntil([&] { return dialog.isActiveWindow(); }));

        app->togglePanel();
        if (c.panelOpens) {
            EXPECT_TRUE(waitUntil(panelHasTheFocus));
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(openApp, &escape);
            EXPECT_FALSE(panel->isVisible());
        } else {
            QCoreApplication::processEvents();
            EXPECT_FALSE(panel->isVisible()) << "a panel the dialog blocks is out of reach";
            EXPECT_TRUE(waitUntil([&] { return dialog.isActiveWindow(); }));
            EXPECT_TRUE(dialog.isVisible());
            // Once the dialog is done, the tray opens the panel again, with the focus in it.
            dialog.reject();
            ASSERT_TRUE(waitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
            app->togglePanel();
            EXPECT_TRUE(waitUntil(panelHasTheFocus));
            app->togglePanel();
            EXPECT_FALSE(panel->isVisible());
        }
    }
}

// As the panel opens a screen reader hears what it is, the place and the next prayer, in the user's
// language; not the main window's name. It follows the language and the day as the next prayer moves on.
TEST_F(OrvessaAppTest, ThePanelIsHeardAsItselfWithThePlaceAndTheNextPrayer)
{
    open(manualPreferences());
    QWidget* panel = app->panelWindow();
    app->togglePanel();
    ASSERT_TRUE(waitUntil([&] { return panel->isActiveWindow(); }));
    const auto heard = [&] {
        return QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name).toStdString();
    };
    const auto expected = [&] {
        const AppPreferences& preferences = store->preferences();
        const auto next = *store->next();
        const Place place = *store->effectivePlace();
        return preferences.language.text("Orvessa panel: {place}, next prayer {prayer} at {time}",
                                         {{"place", place.name},
                                          {"prayer", title(next.prayer, preferences.language)},
                                          {"time", PrayerFormat::time(next.date, place, preferences)}});
    };
    EXPECT_EQ(heard(), expected());
    EXPECT_EQ(heard().rfind("Orvessa panel: ", 0), 0u) << heard();
    EXPECT_NE(heard(), QAccessible::queryAccessibleInterface(app->mainWindow())->text(QAccessible::Name).toStdString());

    AppPreferences indonesian = store->preferences();
    indonesian.language = AppLanguage("id");
    store->setPreferences(indonesian);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard(), expected());
    EXPECT_EQ(heard().rfind("Panel Orvessa: ", 0), 0u) << heard();

    const std::string before = heard();
    const auto first = store->next()->prayer;
    tick(harness, store->next()->date - harness.clock.current + 60);
    ASSERT_NE(store->next()->prayer, first);
    EXPECT_NE(heard(), before);
    EXPECT_EQ(heard(), expected());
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

TEST_F(OrvessaAppTest, QuitFromTheMainWindowAndTheShortcutInEveryWindow)
{
    open(manualPreferences());
    auto* quit = app->mainWindow()->findChild<QToolButton*>("quitButton");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->text(), "Quit");
    EXPECT_EQ(quit->accessibleName(), "Quit");
    EXPECT_TRUE(shown(quit, *app->mainWindow()));
    quit->click();
    EXPECT_EQ(quits, 1);

    store->setError("Something unexpected.");
    flush();
    auto* alert = app->mainWindow()->findChild<QMessageBox*>("appAlert");
    ASSERT_NE(alert, nullptr);
    int expected = 1;
    for (QWidget* window : {app->mainWindow(), static_cast<QWidget*>(app->mainView()), app->openSettings(),
                            app->panelWindow(), static_cast<QWidget*>(alert)}) {
        pressQuitShortcut(window);
        EXPECT_EQ(quits, ++expected) << window->objectName().toStdString();
    }
    // Other keys pass.
    QKeyEvent plainQ(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    QApplication::sendEvent(app->mainWindow(), &plainQ);
    EXPECT_EQ(quits, expected);
    // Quitting closes windows on the way out; that is no reason for the notice.
    app->mainWindow()->close();
    flush();
    EXPECT_TRUE(notices.empty());

    AppPreferences preferences = store->preferences();
    preferences.language = AppLanguage::indonesian();
    store->setPreferences(preferences);
    app->openWindow("main");
    EXPECT_EQ(app->mainWindow()->findChild<QToolButton*>("quitButton")->text(), "Keluar");
}

TEST_F(OrvessaAppTest, WithoutATrayClosingTheWindowTellsOncePerRunWhereTheApplicationWent)
{
    AppPreferences preferences = manualPreferences();
    preferences.language = AppLanguage::indonesian();
    open(preferences);
    EXPECT_FALSE(app->trayShown());
    app->mainWindow()->close();
    flush();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, "Orvessa masih berjalan");
    EXPECT_EQ(notices[0].second.toStdString(),
              AppLanguage::indonesian().text("Orvessa keeps running for your prayer reminders. To open it again, start "
                                             "Orvessa from your applications. To quit, choose Quit in its window or "
                                             "press Ctrl+Q."));
    EXPECT_NE(notices[0].second, notices[0].first);
    EXPECT_EQ(quits, 0); // the application keeps running

    app->openWindow("main");
    app->mainWindow()->close();
    flush();
    EXPECT_EQ(notices.size(), 1u);
}

// The tray item on a panel's bus: the shell hands it the application's name as its title (panels list
// items by it), the mark's description as the tooltip's heading, the icon and the menu-bar title as its label, keeps the label current, withdraws Qt's icon and opens the panel on a click.
TEST_F(OrvessaAppTest, TheTrayItemCarriesTheTitleAndAPanelThatShowsItSparesTheNotice)
{
    PrivateBus bus;
    if (!bus.available()) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    QDBusConnection panel = bus.connect(QStringLiteral("panel"));
    AcceptingWatcher watcher;
    ASSERT_TRUE(panel.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher));
    ASSERT_TRUE(panel.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    item = std::make_unique<platform::StatusNotifierItem>(bus.connect(QStringLiteral("application")),
                                                          QStringLiteral("org.orvessa.Orvessa"));
    open(manualPreferences());
    ASSERT_TRUE(waitUntil([&] { return item->state() == platform::StatusNotifierItem::State::registered; }));
    EXPECT_TRUE(app->trayShown());
    EXPECT_EQ(app->trayIcon(), nullptr);
    EXPECT_EQ(watcher.registered.size(), 1);

    EXPECT_EQ(item->iconName(), "org.orvessa.Orvessa-symbolic");
    EXPECT_FALSE(item->iconPixmaps().isEmpty());
    EXPECT_EQ(item->title(), "Orvessa");
    EXPECT_EQ(item->toolTip().title, "Masjid al-Haram and Ka'bah · Orvessa");
    EXPECT_EQ(item->label(), app->trayTitle());
    EXPECT_EQ(item->toolTip().description, app->trayTitle());
    EXPECT_EQ(item->label().toStdString().rfind("Asr ", 0), 0u);
    EXPECT_EQ(item->labelGuide().size(), item->label().size());
    EXPECT_FALSE(item->labelGuide().contains(QLatin1Char('1')));

    const QString before = item->label();
    tick(harness, 60 * 7);
    EXPECT_NE(item->label(), before);
    EXPECT_EQ(item->label(), app->trayTitle());

    AppPreferences preferences = store->preferences();
    preferences.language = AppLanguage::indonesian();
    store->setPreferences(preferences);
    EXPECT_EQ(item->title(), "Orvessa");
    EXPECT_EQ(item->toolTip().title, "Masjidilharam dan Kakbah · Orvessa");
    EXPECT_EQ(item->label(), app->trayTitle());

    // A click on the item opens the panel; another closes it.
    emit item->activateRequested(QPoint(200, 10));
    ASSERT_NE(app->panelWindow(), nullptr);
    EXPECT_TRUE(app->panelWindow()->isVisible());
    EXPECT_EQ(app->panelWindow()->width(), 320);
    emit item->activateRequested(QPoint(200, 10));
    EXPECT_FALSE(app->panelWindow()->isVisible());

    // The panel shows the application: closing the window needs no notice.
    app->mainWindow()->close();
    flush();
    EXPECT_TRUE(notices.empty());

    // The panel goes away while the window is closed: the way back is lost, and the notice comes then.
    panel.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    ASSERT_TRUE(waitUntil([&] { return item->state() == platform::StatusNotifierItem::State::noWatcher; }));
    EXPECT_FALSE(app->trayShown());
    EXPECT_EQ(notices.size(), 1u);
    app->openWindow("main");
    app->mainWindow()->close();
    flush();
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(OrvessaAppTest, ALinkWithAnActivationTokenHandsTheTokenOnAndABogusOneStillOpensTheSection)
{
    open(manualPreferences());
    const QByteArray saved = qgetenv("XDG_ACTIVATION_TOKEN");
    app->mainWindow()->close();
    flush();
    app->openURL("orvessa://flight", "not-a-token-the-compositor-knows");
    EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), "not-a-token-the-compositor-knows");
    ASSERT_NE(app->mainWindow(), nullptr);
    EXPECT_TRUE(app->mainWindow()->isVisible());
    EXPECT_EQ(app->mainView()->selected(), Orvessa::AppSection::flights);
    if (saved.isNull()) {
        qunsetenv("XDG_ACTIVATION_TOKEN");
    } else {
        qputenv("XDG_ACTIVATION_TOKEN", saved);
    }
}

} // namespace
