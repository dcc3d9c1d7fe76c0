#include "app/views/shell/OrvessaApp.hpp"

#include "app/state/AppStore.hpp"
#include "app/views/shell/AppAlert.hpp"
#include "app/views/today/KaabaIcon.hpp"
#include "app/views/shell/MainView.hpp"
#include "app/views/shell/MenuView.hpp"
#include "app/views/shell/PrayerAppDelegate.hpp"
#include "app/views/shell/SectionScreens.hpp"
#include "app/views/shell/StartupProbe.hpp"
#include "app/views/style/Theme.hpp"
#include "app/views/style/ViewStyle.hpp"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace Orvessa {

namespace {

// The launcher and window icon: the mark in white on a rounded square of the tint, drawn at whatever size
// is asked for (nothing is drawn ahead).
class ApplicationIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::tint());
        const double side = std::min(rect.width(), rect.height());
        const QRectF square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
        painter->drawRoundedRect(square, side * 0.22, side * 0.22);
        const double inset = side * 0.14;
        drawKaabaMenuIcon(painter, square.adjusted(inset, inset, -inset, -inset), Qt::white);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap result(size);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64), QSize(128, 128), QSize(256, 256)};
    }
    QString key() const override { return QStringLiteral("orvessa-application"); }
    QIconEngine* clone() const override { return new ApplicationIconEngine; }
};

// A hidden widget that hears when the application's palette changes (light to dark and back).
class PaletteWatcher final : public QWidget {
public:
    explicit PaletteWatcher(std::function<void()> changed) : changed_(std::move(changed)) {}

protected:
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) {
            changed_();
        }
    }

private:
    std::function<void()> changed_;
};

} // namespace

OrvessaApp::OrvessaApp(AppStore& store, QObject* parent) : QObject(parent), store_(store)
{
    QApplication::setQuitOnLastWindowClosed(PrayerAppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Orvessa"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvessa.Orvessa"));
    QGuiApplication::setWindowIcon(QIcon(new ApplicationIconEngine));
    appliedLanguage_ = store_.preferences().language;
    paletteWatcher_ = std::make_unique<PaletteWatcher>([this] {
        if (tray_ != nullptr) {
            // The tray icon is drawn in the text colour; hand it over again so the tray redraws it.
            tray_->setIcon(kaabaMenuIcon());
        }
    });
    connect(&store_, &AppStore::changed, this, &OrvessaApp::storeChanged);
}

OrvessaApp::~OrvessaApp()
{
    delete mainWindow_;
    delete settingsWindow_;
    delete panel_;
    delete tray_;
}

void OrvessaApp::start()
{
    if (QSystemTrayIcon::isSystemTrayAvailable() && tray_ == nullptr) {
        tray_ = new QSystemTrayIcon(kaabaMenuIcon(), this);
        tray_->setObjectName(QStringLiteral("trayIcon"));
        tray_->setToolTip(trayTitle());
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger) {
                togglePanel();
            }
        });
        tray_->show();
    }
    openWindow(QStringLiteral("main"));
}

MainView* OrvessaApp::mainView() const
{
    return mainWindow_ ? mainWindow_->findChild<MainView*>() : nullptr;
}

QWidget* OrvessaApp::openWindow(const QString& identifier)
{
    if (identifier != QLatin1String("main")) {
        return nullptr;
    }
    if (!mainWindow_) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(QStringLiteral("main"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The product name is not translated.
        window->setWindowTitle(QStringLiteral("Orvessa"));
        window->setProperty(ViewStyle::tintedWindowProperty, true);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new MainView(store_, window);
        view->setMinimumSize(mainWindowMinimumSize);
        layout->addWidget(view);
        connect(view, &MainView::activateRequested, this, &OrvessaApp::activate);
        applyLanguage(*window);
        window->resize(mainWindowSize);
        new AppAlert(store_, *window);
        // Ctrl+, opens the settings window, as the desktop's preferences shortcut does elsewhere.
        auto* settings = new QShortcut(QKeySequence::Preferences, window);
        connect(settings, &QShortcut::activated, this, &OrvessaApp::openSettings);
        if (!probeInstalled_) {
            probeInstalled_ = true;
            installStartupProbe(*window);
        }
        mainWindow_ = window;
    }
    mainWindow_->show();
    return mainWindow_;
}

void OrvessaApp::activate()
{
    QWidget* window = openWindow(QStringLiteral("main"));
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
}

void OrvessaApp::openURL(const QString& url)
{
    openWindow(QStringLiteral("main"));
    mainView()->openURL(url);
}

QWidget* OrvessaApp::openSettings()
{
    if (!settingsWindow_) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setObjectName(QStringLiteral("settings"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setFixedSize(settingsWindowSize);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(makeSettingsScreen(store_, window));
        applyLanguage(*window);
        settingsWindow_ = window;
    }
    settingsWindow_->show();
    settingsWindow_->raise();
    settingsWindow_->activateWindow();
    return settingsWindow_;
}

QWidget* OrvessaApp::panelWindow()
{
    if (!panel_) {
        // On X11 the panel is a popup that closes when the user clicks elsewhere, as a tray menu does;
        // Wayland gives popups only to windows that have a parent, so there it is a small tool window.
        const bool popup = QGuiApplication::platformName() == QLatin1String("xcb");
        auto* window = new QWidget(nullptr, popup ? Qt::Popup : (Qt::Tool | Qt::WindowStaysOnTopHint));
        window->setObjectName(QStringLiteral("menuPanel"));
        window->setWindowTitle(QStringLiteral("Orvessa"));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto* view = new MenuView(store_, window);
        layout->addWidget(view);
        connect(view, &MenuView::openWindowRequested, this, [this, window](const QString& identifier) {
            window->hide();
            openWindow(identifier);
        });
        connect(view, &MenuView::activateRequested, this, &OrvessaApp::activate);
        connect(view, &MenuView::quitRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        applyLanguage(*window);
        panel_ = window;
    }
    return panel_;
}

MenuView* OrvessaApp::menuView() const
{
    return panel_ ? panel_->findChild<MenuView*>() : nullptr;
}

void OrvessaApp::togglePanel()
{
    QWidget* panel = panelWindow();
    if (panel->isVisible()) {
        panel->hide();
        return;
    }
    panel->adjustSize();
    placePanel();
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void OrvessaApp::placePanel()
{
    // Beside the tray icon when the tray says where it is, else at the pointer; always on screen.
    QRect anchor = tray_ ? tray_->geometry() : QRect();
    if (!anchor.isValid()) {
        anchor = QRect(QCursor::pos(), QSize(1, 1));
    }
    QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    const QSize size = panel_->size();
    QPoint position(anchor.center().x() - size.width() / 2, anchor.bottom() + 4);
    if (position.y() + size.height() > available.bottom()) {
        position.setY(anchor.top() - size.height() - 4);
    }
    position.setX(std::clamp(position.x(), available.left(), std::max(available.left(), available.right() - size.width())));
    position.setY(std::clamp(position.y(), available.top(), std::max(available.top(), available.bottom() - size.height())));
    panel_->move(position);
}

QString OrvessaApp::trayTitle() const
{
    return QString::fromStdString(store_.menuBarTitle());
}

void OrvessaApp::storeChanged()
{
    if (tray_ != nullptr) {
        const QString title = trayTitle();
        if (tray_->toolTip() != title) {
            tray_->setToolTip(title);
        }
    }
    if (store_.preferences().language != appliedLanguage_) {
        appliedLanguage_ = store_.preferences().language;
        for (QWidget* window : {mainWindow_.data(), settingsWindow_.data(), panel_.data()}) {
            if (window != nullptr) {
                applyLanguage(*window);
            }
        }
    }
}

void OrvessaApp::applyLanguage(QWidget& window)
{
    const auto& language = store_.preferences().language;
    window.setLocale(QLocale(QString::fromStdString(language.locale())));
    window.setLayoutDirection(language.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    if (&window == settingsWindow_.data() || window.objectName() == QLatin1String("settings")) {
        window.setWindowTitle(QString::fromStdString(language.text("Settings")));
    }
}

} // namespace Orvessa
