#pragma once

// Qt before the core headers: moc reads the standard headers correctly only in this order.
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include "PrayerCore/Localization/AppLanguage.hpp"

#include <memory>

class QSystemTrayIcon;

namespace Orvessa {

class AppAlert;
class AppStore;
class MainView;
class MenuView;

// The application's outer frame around its one store: three scenes (the main window "main", the tray
// icon with its panel, the settings window), their language and layout direction, the tint of the main
// window, the alert, and the links handed to the application. The application keeps running in the tray
// when its last window closes.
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

    // Shows the tray icon (when the desktop has a tray) and the main window.
    void start();

    // The main window, or null while it is closed.
    QWidget* mainWindow() const { return mainWindow_; }
    MainView* mainView() const;
    // Opens the window scene with this identifier; only "main" exists. Returns the window, or null for
    // another identifier.
    QWidget* openWindow(const QString& identifier);
    // Brings the application's main window to the front, ignoring other applications.
    void activate();
    // A link handed to the application (on its command line or by a later start): opens the main
    // window if needed and lets it handle the link.
    void openURL(const QString& url);

    // The settings window, opened (or raised) on request.
    QWidget* openSettings();
    QWidget* settingsWindow() const { return settingsWindow_; }

    // The tray panel window (created on first use) and the tray icon (null without a tray).
    QWidget* panelWindow();
    MenuView* menuView() const;
    void togglePanel();
    QSystemTrayIcon* trayIcon() const { return tray_; }
    // The tray icon's text: the store's menu-bar title.
    QString trayTitle() const;

private:
    void storeChanged();
    void applyLanguage(QWidget& window);
    void placePanel();

    AppStore& store_;
    PrayerCore::AppLanguage appliedLanguage_;
    QPointer<QWidget> mainWindow_;
    QPointer<QWidget> settingsWindow_;
    QPointer<QWidget> panel_;
    QSystemTrayIcon* tray_ = nullptr;
    bool probeInstalled_ = false;
    std::unique_ptr<QWidget> paletteWatcher_;
};

} // namespace Orvessa
