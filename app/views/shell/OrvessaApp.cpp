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
#include "services/desktop/StatusNotifierItem.hpp"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QEvent>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QKeyEvent>
#include <QWindow>
#include <QKeySequence>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QtEndian>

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

// The name of the symbolic tray icon installed in the icon theme: the panel tints it to its own colours.
const QString trayIconName = QStringLiteral("org.orvessa.Orvessa-symbolic");

// The mark as images for hosts that cannot find the named icon, in the light grey of symbolic icons,
// which reads on dark and light panels alike. ARGB32 in network byte order, as the hosts take it.
platform::StatusNotifierPixmaps trayPixmaps()
{
    platform::StatusNotifierPixmaps pixmaps;
    for (const int side : {16, 22, 32, 48}) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            drawKaabaMenuIcon(&painter, QRectF(0, 0, side, side), QColor(0xbe, 0xbe, 0xbe));
        }
        platform::StatusNotifierPixmap pixmap {side, side, QByteArray(side * side * 4, Qt::Uninitialized)};
        for (int y = 0; y < side; ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < side; ++x) {
                qToBigEndian<quint32>(line[x], pixmap.argb.data() + (y * side + x) * 4);
            }
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

// The widest the label gets while it counts down: every digit at its widest, so the panel keeps the
// label's width still from one minute to the next.
QString labelGuide(QString title)
{
    for (QChar& c : title) {
        if (c.isDigit()) {
            c = QLatin1Char('0');
        }
    }
    return title;
}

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
    // The Quit shortcut in every window the application opens, dialogs included.
    qApp->installEventFilter(this);
}

OrvessaApp::~OrvessaApp()
{
    ending_ = true;
    delete mainWindow_;
    delete settingsWindow_;
    delete panel_;
    delete tray_;
}

void OrvessaApp::setStatusNotifierItem(platform::StatusNotifierItem* item)
{
    item_ = item;
}

void OrvessaApp::start()
{
    if (!started_) {
        started_ = true;
        if (item_ != nullptr) {
            using platform::StatusNotifierItem;
            const QString icons = QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/icons");
            item_->setIcon(trayIconName, QFileInfo(icons).isDir() ? icons : QString(), trayPixmaps());
            // Panels list the item by its title, as the application's name; the product name is not
            // translated. The mark's description is the tooltip's heading.
            item_->setTitle(QStringLiteral("Orvessa"));
            updateTrayTexts();
            connect(item_, &StatusNotifierItem::stateChanged, this, &OrvessaApp::updateTray);
            connect(item_, &StatusNotifierItem::activateRequested, this, [this](QPoint at) { togglePanel(at); });
            connect(item_, &StatusNotifierItem::contextMenuRequested, this, [this](QPoint at) { togglePanel(at); });
            connect(item_, &StatusNotifierItem::secondaryActivateRequested, this, &OrvessaApp::activate);
            item_->start();
        }
        updateTray();
    }
    openWindow(QStringLiteral("main"));
}

void OrvessaApp::updateTray()
{
    using State = platform::StatusNotifierItem::State;
    // While the item is still looking for a panel, or a panel shows it, Qt's icon would only double it.
    if (item_ != nullptr && item_->state() != State::noWatcher) {
        delete tray_;
        tray_ = nullptr;
        return;
    }
    // On X11 Qt's icon is kept even while there is no tray yet: Qt docks it when a tray appears later.
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (tray_ != nullptr || !(QSystemTrayIcon::isSystemTrayAvailable() || x11)) {
        // The panel went away while the window was closed: the user has lost the way back.
        if (mainWindowOpened_ && !mainWindow_) {
            noticeIfOutOfReach();
        }
        return;
    }
    tray_ = new QSystemTrayIcon(kaabaMenuIcon(), this);
    tray_->setObjectName(QStringLiteral("trayIcon"));
    tray_->setToolTip(trayTitle());
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            togglePanel();
        }
    });
    tray_->show();
    if (mainWindowOpened_ && !mainWindow_) {
        noticeIfOutOfReach();
    }
}

bool OrvessaApp::trayShown() const
{
    if (item_ != nullptr && item_->state() == platform::StatusNotifierItem::State::registered) {
        return true;
    }
    return tray_ != nullptr && tray_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void OrvessaApp::updateTrayTexts()
{
    const QString title = trayTitle();
    if (tray_ != nullptr && tray_->toolTip() != title) {
        tray_->setToolTip(title);
    }
    if (item_ != nullptr) {
        // Each setter announces only what changed: on a tick, the label and the tooltip's second line.
        const QString mark = QString::fromStdString(store_.preferences().language.text("Masjid al-Haram and Ka'bah · Orvessa"));
        item_->setToolTip(mark, title);
        item_->setLabel(title, labelGuide(title));
    }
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
        connect(view, &MainView::quitRequested, this, &OrvessaApp::quit);
        connect(window, &QObject::destroyed, this, &OrvessaApp::noticeIfOutOfReach);
        applyLanguage(*window);
        window->resize(mainWindowSize);
        new AppAlert(store_, *window);
        // The desktop's preferences key opens the settings window. Qt names that key on no Linux desktop,
        // so there it is Ctrl+, as in the desktops' own applications; without it the window is out of reach.
        auto* settings = new QShortcut(window);
        const QList<QKeySequence> preferencesKeys = QKeySequence::keyBindings(QKeySequence::Preferences);
        settings->setKeys(preferencesKeys.isEmpty() ? QList<QKeySequence> {QKeySequence(Qt::CTRL | Qt::Key_Comma)}
                                                    : preferencesKeys);
        connect(settings, &QShortcut::activated, this, &OrvessaApp::openSettings);
        if (!probeInstalled_) {
            probeInstalled_ = true;
            installStartupProbe(*window);
        }
        mainWindow_ = window;
        mainWindowOpened_ = true;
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

void OrvessaApp::openURL(const QString& url, const QString& activationToken)
{
    if (!activationToken.isEmpty()) {
        // Qt's Wayland support reads the token from the environment when the window asks to be raised.
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    }
    openWindow(QStringLiteral("main"));
    mainView()->openURL(url);
}

void OrvessaApp::quit()
{
    // Windows closing on the way out are no reason to tell the user anything.
    ending_ = true;
    emit quitRequested();
}

bool OrvessaApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == panel_.data()) {
        // Escape that no control of the panel took closes it, as it closes a menu.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
            closePanel();
            return true;
        }
        // Only a panel that has had the focus since it opened can lose it: the platform may still be
        // telling of the focus it lost as it last closed.
        if (event->type() == QEvent::WindowActivate) {
            panelActivated_ = true;
        }
        if (event->type() == QEvent::WindowDeactivate && panelActivated_) {
            panelLeft();
        }
    }
    // Escape that no control of the settings window took (an open list or the reset question takes its own,
    // in a window of its own) closes it. Only this window: in the main window Escape goes nowhere.
    if (watched == settingsWindow_.data() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) {
        settingsWindow_->close();
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The desktop's Quit key; Ctrl+Q where the platform names none.
        const bool quitKey = QKeySequence::keyBindings(QKeySequence::Quit).isEmpty()
                                 ? key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Q)
                                 : key->matches(QKeySequence::Quit);
        if (quitKey) {
            quit();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void OrvessaApp::noticeIfOutOfReach()
{
    if (ending_ || noticeGiven_ || trayShown()) {
        return;
    }
    noticeGiven_ = true;
    emit backgroundNotice(backgroundNoticeTitle(), backgroundNoticeBody());
}

QString OrvessaApp::backgroundNoticeTitle() const
{
    return QString::fromStdString(store_.preferences().language.text("Orvessa is still running"));
}

QString OrvessaApp::backgroundNoticeBody() const
{
    return QString::fromStdString(store_.preferences().language.text(
        "Orvessa keeps running for your prayer reminders. To open it again, start Orvessa from your applications. "
        "To quit, choose Quit in its window or press Ctrl+Q."));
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
        // The desktop's Close key closes it, as it closes desktop settings windows; Ctrl+W wherever the
        // platform names another. Escape does too (see eventFilter).
        auto* close = new QShortcut(window);
        QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
        if (!closeKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_W))) {
            closeKeys.append(QKeySequence(Qt::CTRL | Qt::Key_W));
        }
        close->setKeys(closeKeys);
        connect(close, &QShortcut::activated, window, &QWidget::close);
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
        // A small tool window, not a popup: Qt leaves popups out of the windows it shows screen readers and
        // never activates them, so a reader would not hear the panel open. It closes when the user clicks
        // elsewhere, which takes the focus from it, as a tray menu does; so it is never left open behind
        // another window, where the tray's next click would only close it. On Wayland a program can neither
        // place its windows nor keep them on top: the compositor puts the panel where it puts any new
        // window, so there it keeps a frame that names it and lets the user move or close it.
        const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
        auto* window = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint
                                                | (wayland ? Qt::Widget : Qt::FramelessWindowHint));
        window->setObjectName(QStringLiteral("menuPanel"));
        window->setWindowTitle(QStringLiteral("Orvessa"));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto* view = new MenuView(store_, window);
        layout->addWidget(view);
        connect(view, &MenuView::openWindowRequested, this, [this](const QString& identifier) {
            closePanel();
            openWindow(identifier);
        });
        connect(view, &MenuView::activateRequested, this, &OrvessaApp::activate);
        connect(view, &MenuView::quitRequested, this, &OrvessaApp::quit);
        // Heard as it opens: not the main window's name, but the panel's own with the place and the next
        // prayer, in the user's language.
        window->setAccessibleName(view->spokenName());
        connect(&store_, &AppStore::changed, window, [window, view] {
            if (const QString name = view->spokenName(); name != window->accessibleName()) {
                window->setAccessibleName(name);
            }
        });
        applyLanguage(*window);
        panel_ = window;
        if (wayland) {
            // Qt on Wayland tells activations only as they stand once the compositor has answered: a panel
            // that gets the focus and loses it to another program in between is never told of either, and
            // the application is only told that none of its windows has the focus now.
            connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
                if (focus == nullptr) {
                    panelLeft();
                }
            });
        }
    }
    return panel_;
}

MenuView* OrvessaApp::menuView() const
{
    return panel_ ? panel_->findChild<MenuView*>() : nullptr;
}

void OrvessaApp::togglePanel(QPoint near)
{
    QWidget* panel = panelWindow();
    if (panel->isVisible()) {
        closePanel();
        return;
    }
    // A dialog that blocks the whole application (a file chooser, say) would block the panel too: it could
    // take neither the focus nor a key, and nothing would close it. The dialog comes forward instead, and the
    // user finishes or cancels it first.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->windowModality() == Qt::ApplicationModal) {
        if (QWidget* owner = modal->parentWidget() ? modal->parentWidget()->window() : nullptr) {
            owner->setWindowState(owner->windowState() & ~Qt::WindowMinimized);
            owner->raise();
        }
        modal->raise();
        modal->activateWindow();
        return;
    }
    // The click on the tray item that closed the panel by taking the focus away is still that click.
    if (panelLeftAt_.isValid() && panelLeftAt_.elapsed() < QApplication::doubleClickInterval()) {
        panelLeftAt_.invalidate();
        return;
    }
    panel->adjustSize();
    placePanel(near);
    panel->show();
    panel->raise();
    panel->activateWindow();
    // The focus goes to the first control, as it does in a menu: a screen reader hears the panel open and
    // where the user is, and the keyboard works at once. Until the window is active this only marks the
    // control, which takes the focus when the window gets it.
    QWidget* first = panel->nextInFocusChain();
    while (first != panel
           && !(first->isVisibleTo(panel) && first->isEnabled() && (first->focusPolicy() & Qt::TabFocus))) {
        first = first->nextInFocusChain();
    }
    first->setFocus(Qt::ActiveWindowFocusReason);
}

void OrvessaApp::panelLeft()
{
    if (!panel_ || !panel_->isVisible()) {
        return;
    }
    panel_->hide();
    panelActivated_ = false;
    panelLeftAt_.start();
}

void OrvessaApp::closePanel()
{
    // Some platforms take the focus from the window as it hides: that is not the user leaving it.
    panelActivated_ = false;
    panelLeftAt_.invalidate();
    panel_->hide();
}

void OrvessaApp::placePanel(QPoint near)
{
    // Where the tray item was clicked, or beside the tray icon when the tray says where it is, else at
    // the pointer; always on screen.
    QRect anchor = !near.isNull() ? QRect(near, QSize(1, 1)) : tray_ ? tray_->geometry() : QRect();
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
    if (started_) {
        updateTrayTexts();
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
