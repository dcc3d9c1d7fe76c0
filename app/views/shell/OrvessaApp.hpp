#pragma once

// Qt before the core headers: moc reads the standard headers correctly only in this order.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include "PrayerCore/Localization/AppLanguage.hpp"

#include <memory>

class QSystemTrayIcon;

namespace platform {
class StatusNotifierItem;
}

namespace Orvessa {

class AppAlert;
class AppStore;
class MainView;
class MenuView;

// The application's outer frame around its one store: three scenes (the main window "main", the tray
// icon with its panel, the settings window), their language and layout direction, the tint of the main
// window, the alert, and the links handed to the application. The application keeps running in the tray
// when its last window closes; where no tray shows it, it says so once per run (backgroundNotice). Quit
// is offered in the main window, the panel, and as the desktop's Quit shortcut (Ctrl+Q) in every window.
//
// The tray icon is the application's own StatusNotifierItem when one is given and a panel takes it, with
// the menu-bar title as its label; otherwise Qt's tray icon (XEmbed trays). Whichever shows, the other
// is withdrawn, and a panel that starts later gets the item then.
//
// Closing a window destroys its content; opening it again builds it afresh (the main window then starts
// on Today again). Main thread only.
class OrvessaApp : public QObject {
    Q_OBJECT

public:
    // The store must outlive this object.
    explicit OrvessaApp(AppStore& store, QObject* parent = nullptr);
    ~OrvessaApp() override;

    AppStore& store() const { return store_; }

    static constexpr QSize mainWindowSize {1020, 740};
    static constexpr QSize mainWindowMinimumSize {850, 620};
    static constexpr QSize settingsWindowSize {620, 650};

    // The tray item to publish; set before start(). It must outlive this object. Without one, only Qt's
    // tray icon is tried.
    void setStatusNotifierItem(platform::StatusNotifierItem* item);
    platform::StatusNotifierItem* statusNotifierItem() const { return item_; }

    // Shows the tray icon (when the desktop has a tray) and the main window.
    void start();

    // Whether a tray shows the application now (so the user can reach it with the main window closed).
    bool trayShown() const;

    // The main window, or null while it is closed.
    QWidget* mainWindow() const { return mainWindow_; }
    MainView* mainView() const;
    // Opens the window scene with this identifier; only "main" exists. Returns the window, or null for
    // another identifier.
    QWidget* openWindow(const QString& identifier);
    // Brings the application's main window to the front, ignoring other applications.
    void activate();
    // A link handed to the application (on its command line or by a later start): opens the main
    // window if needed and lets it handle the link. `activationToken`, when given, is the launcher's
    // token that lets the window come to the front on Wayland; one the compositor refuses only means the
    // window may not be raised.
    void openURL(const QString& url, const QString& activationToken = QString());
    // Ends the application (through quitRequested): the user's Quit, and also a signal to end the program
    // (logout, shutdown, Ctrl+C) that the entry point hands over. Nothing needs saving; the writes in
    // flight finish as the program ends.
    void quit();

    // The settings window, opened (or raised) on request; the desktop's preferences key (Ctrl+,) in the
    // main window asks for it.
    QWidget* openSettings();
    QWidget* settingsWindow() const { return settingsWindow_; }

    // The tray panel window (created on first use) and the tray icon (null without a tray).
    QWidget* panelWindow();
    MenuView* menuView() const;
    // Opens the panel near `near` (screen coordinates; the pointer when null; on Wayland the compositor
    // places it) with the focus on its first control, or closes it. Escape closes it too, and so does
    // another window taking the focus. While a dialog blocks the whole application, that dialog comes to
    // the front instead.
    void togglePanel(QPoint near = QPoint());
    QSystemTrayIcon* trayIcon() const { return tray_; }
    // The tray icon's text: the store's menu-bar title.
    QString trayTitle() const;

    // The two texts of the once-per-run notice, in the current language.
    QString backgroundNoticeTitle() const;
    QString backgroundNoticeBody() const;

signals:
    // The application is to end now (the entry point ends the event loop).
    void quitRequested();
    // The main window closed while no tray shows the application (or the tray went away while it was
    // closed): tell the user, through a desktop notification, that it keeps running and how to get back
    // and quit. At most once per run.
    void backgroundNotice(const QString& title, const QString& body);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void storeChanged();
    void applyLanguage(QWidget& window);
    void placePanel(QPoint near);
    void closePanel();
    // The panel lost the focus to another window: it closes, and the tray's click that took the focus
    // does not open it again.
    void panelLeft();
    void updateTray();
    void updateTrayTexts();
    void noticeIfOutOfReach();

    AppStore& store_;
    PrayerCore::AppLanguage appliedLanguage_;
    QPointer<QWidget> mainWindow_;
    QPointer<QWidget> settingsWindow_;
    QPointer<QWidget> panel_;
    QSystemTrayIcon* tray_ = nullptr;
    platform::StatusNotifierItem* item_ = nullptr;
    bool started_ = false;
    bool ending_ = false;
    bool noticeGiven_ = false;
    bool mainWindowOpened_ = false;
    bool probeInstalled_ = false;
    // Whether the panel has had the focus since it opened, and when it last closed because it lost it.
    bool panelActivated_ = false;
    QElapsedTimer panelLeftAt_;
    std::unique_ptr<QWidget> paletteWatcher_;
};

} // namespace Orvessa
