#include "widgets/host/WidgetWindow.hpp"

#include "widgets/widgetkit/WidgetModifiers.hpp"
#include "widgets/host/RedactionEffect.hpp"
#include "widgets/host/ScreenPlacement.hpp"
#include "widgets/host/TimelineCursor.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <exception>

namespace WidgetHost {

namespace {

constexpr double cornerRadius = 16.0;

// The widgets of `view` that it marks as private (the place's name, a flight's route), itself included.
QList<QWidget*> privateWidgets(QWidget* view)
{
    QList<QWidget*> widgets = view->findChildren<QWidget*>();
    widgets.prepend(view);
    widgets.removeIf([](const QWidget* widget) { return !WidgetKit::isPrivacySensitive(widget); });
    return widgets;
}

// The first text that `widget`, or a label within it, shows; empty when there is none.
QString firstText(const QWidget* widget)
{
    QList<const QLabel*> labels = widget->findChildren<const QLabel*>();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        labels.prepend(label);
    }
    for (const QLabel* label : labels) {
        if (const QString text = label->text().trimmed(); !text.isEmpty()) {
            return text;
        }
    }
    return {};
}

} // namespace

WidgetWindow::WidgetWindow(Placement placement, std::shared_ptr<const platform::Clock> clock,
                           std::unique_ptr<platform::WallClockAlarm> alarm, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnBottomHint),
      placement_(std::move(placement)), clock_(std::move(clock)), alarm_(std::move(alarm))
{
    setObjectName(QStringLiteral("WidgetWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    // A widget is seldom the active window (a click opens the application instead), and Qt shows
    // tooltips only over the active one unless told otherwise: pointing at a shortened name shows it whole.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFixedSize(WidgetKit::widgetSize(placement_.family));
    showAt(placement_.position);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (alarm_) {
        // Called from the event loop, never inside arm(), so advance() does not re-enter itself.
        alarm_->setHandler([this] { advance(); });
    }
}

void WidgetWindow::setTimeline(std::shared_ptr<const WidgetKit::WidgetConfiguration> configuration,
                               WidgetKit::AnyTimeline timeline)
{
    configuration_ = std::move(configuration);
    timeline_ = std::move(timeline);
    shownIndex_.reset();
    reloadRequested_ = false;
    advance();
}

void WidgetWindow::advance()
{
    if (!configuration_ || timeline_.entries.empty()) {
        return;
    }
    const Heliq::Date now = clock_->now();
    const std::size_t index = TimelineCursor::entryIndex(timeline_, now);
    if (!shownIndex_ || *shownIndex_ != index) {
        showEntry(index);
    }
    if (now >= timeline_.policy.date && !reloadRequested_) {
        // Asked once per timeline; the new timeline resets this.
        reloadRequested_ = true;
        emit reloadNeeded();
        return;
    }
    schedule();
}

void WidgetWindow::showEntry(std::size_t index)
{
    shownIndex_ = index;
    const WidgetKit::AnyTimelineEntry& entry = timeline_.entries[index];
    shownDate_ = entry.date;
    WidgetKit::WidgetEnvironment environment {placement_.family, clock_};
    QWidget* next = configuration_->makeView(entry, environment, this);
    next->setFixedSize(size());
    layout()->addWidget(next);
    if (view_) {
        layout()->removeWidget(view_);
        delete view_;
    }
    view_ = next;
    // The view paints the container background; the window only rounds its corners.
    view_->setAutoFillBackground(false);
    applyRedaction();
    view_->show();
    updateName();
    update();
}

void WidgetWindow::updateName()
{
    QString name = configuration_ ? QString::fromStdString(configuration_->displayName()) : QString();
    // The place is the text the view marks as private: the place's name, a flight's route.
    QString place;
    if (view_ && !redacted_) {
        for (const QWidget* widget : privateWidgets(view_)) {
            place = firstText(widget);
            if (!place.isEmpty()) {
                break;
            }
        }
    }
    if (!place.isEmpty()) {
        name = QString::fromStdString(
            language().text("{widget} · {place}", {{"widget", name.toStdString()}, {"place", place.toStdString()}}));
    }
    setWindowTitle(name);
    setAccessibleName(name);
}

void WidgetWindow::schedule()
{
    const Heliq::Date now = clock_->now();
    nextChange_ = TimelineCursor::nextChange(timeline_, now);
    if (!alarm_) {
        return;
    }
    try {
        alarm_->arm(*nextChange_);
    } catch (const std::exception& error) {
        // The window keeps its entry until the next reload from the application or the next clock change.
        std::fprintf(stderr, "orvessa-widget-host: could not wait for the next widget entry: %s\n", error.what());
    }
}

void WidgetWindow::setRedacted(bool redacted)
{
    redacted_ = redacted;
    applyRedaction();
    updateName();
}

void WidgetWindow::applyRedaction()
{
    if (!view_) {
        return;
    }
    for (QWidget* widget : privateWidgets(view_)) {
        if (redacted_) {
            widget->setGraphicsEffect(new RedactionEffect(widget));
        } else {
            widget->setGraphicsEffect(nullptr);
        }
    }
}

void WidgetWindow::paintEvent(QPaintEvent*)
{
    if (!settledAt_) {
        // Painted: exposed, and so framed and placed by the window manager, which may send no move at all.
        takeShownPosition();
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setClipPath(shape);
    painter.fillPath(shape, palette().color(QPalette::Window));
}

void WidgetWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressPosition_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        dragging_ = false;
        systemMoveAsked_ = false;
        inHand_ = false;
    }
}

void WidgetWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressPosition_ || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint target = event->globalPosition().toPoint() - *pressPosition_;
    if (!dragging_ && (target - pos()).manhattanLength() < QApplication::startDragDistance()) {
        return;
    }
    dragging_ = true;
    inHand_ = true;
    // The window manager moves the window for us where there is one (and compositors that do not let clients
    // place their own windows must): it takes the pointer, and no further motion comes here. Motion that still
    // comes means it did not take the drag, and the window follows the pointer itself.
    if (!systemMoveAsked_) {
        systemMoveAsked_ = true;
        if (windowHandle() && windowHandle()->startSystemMove()) {
            return;
        }
    }
    move(target);
}

void WidgetWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressPosition_) {
        return;
    }
    const bool click = !dragging_;
    pressPosition_.reset();
    dragging_ = false;
    if (click && view_) {
        const QString url = WidgetKit::widgetURLOf(view_);
        if (!url.isEmpty()) {
            emit linkActivated(url);
        }
    }
}

void WidgetWindow::showAt(QPoint position)
{
    if (settledAt_ && target_ == position) {
        // Already there: looking again would take a move the user made a moment ago for the window manager's.
        return;
    }
    target_ = position;
    settledAt_.reset();
    inHand_ = false;
    {
        // Qt tells of the move (and of a change of screen) while it makes it, before it has asked the display
        // server for it: where the window is meanwhile is where it was.
        const QScopedValueRollback placing(placing_, true);
        move(position);
    }
    // Already there (a move to where it is asks nothing of the server), or there at once without a window
    // manager: no event may come to say so.
    takeShownPosition();
}

void WidgetWindow::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (visible) {
        // Without a window manager the window is on the screen as soon as it is mapped, and a move may follow
        // before any event of the window's own has come.
        takeShownPosition();
    }
}

void WidgetWindow::screensChanging()
{
    if (settledAt_ && target_
        && onScreenPosition(QRect(*target_, size()), wholeAreas(screenAreas())) == *target_) {
        // Still whole on the screens there are: no window manager moves it for the change.
        return;
    }
    // The window manager may move the window onto the screens that are left, and the host places it anew
    // once they have settled: nothing the window passes through until then is the user's, nor is where it
    // stands now, should the window manager have yet to move it.
    target_.reset();
    settledAt_.reset();
    inHand_ = false;
}

void WidgetWindow::takeShownPosition()
{
    takeShownPosition(std::nullopt);
}

void WidgetWindow::takeShownPosition(std::optional<QPoint> toldDevicePixels)
{
    if (placing_ || !isVisible()) {
        // Not shown: hiding it hands the window back to the root window, which is no move either.
        return;
    }
    std::optional<ShownPosition> shown = shownPosition(*this, positions_);
    if (!shown || !shown->viewable) {
        return;
    }
    if (toldDevicePixels) {
        // Where the event put it, which may be behind the server by moves whose events follow: taken in the
        // order they were made, a window that landed where the host put it has arrived before the user moves
        // it on.
        shown->devicePixels = *toldDevicePixels;
        shown->position = positionAt(*this, *toldDevicePixels);
    }
    if (!settledAt_ && !inHand_) {
        if (!target_) {
            // The screens changed and the host has yet to place it anew.
            return;
        }
        if (!placedByWindowManager(*this, positions_)) {
            // Mapped where it was put, and only another program moves it from there; the move may come before
            // the host's first look.
            settledAt_ = devicePixelsOf(*this, *target_);
            emit arrived();
        } else if (shown->position == *target_) {
            settledAt_ = shown->devicePixels;
            emit arrived();
            return;
        } else {
            // The window manager chose another place when it mapped the window, or has yet to move it there:
            // neither is the user's.
            return;
        }
    }
    if (settledAt_ == shown->devicePixels) {
        return;
    }
    const bool wasOnItsWay = !settledAt_;
    // Once the window is where the host put it, only the user moves it: by a drag on the widget, or through
    // the window manager (a drag with a modifier, the keyboard, a snapping shortcut), wherever it goes on
    // the way, past an edge or off every screen. Whatever the window is shown on, aside from its place or
    // not, the place where a move ends is the user's.
    settledAt_ = shown->devicePixels;
    target_ = shown->position;
    if (placement_.position != shown->position) {
        placement_.position = shown->position;
        emit moved(shown->position);
    }
    if (wasOnItsWay) {
        emit arrived();
    }
}

void WidgetWindow::closeEvent(QCloseEvent* event)
{
    // Quitting closes every window, and a closed window gives up its native window: where it is shown
    // is taken while the display server still knows it, for the last save.
    takeShownPosition();
    QWidget::closeEvent(event);
}

void WidgetWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Qt's own idea of the position may be one the window passed through while its window manager framed
    // it: where the window is, the display server says.
    takeShownPosition();
}

bool WidgetWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    // Qt tells no move when a window lands where the host put it (it took the move for done when it asked
    // for it), nor when the server's events are only catching up with it: the display server's own events
    // say when the window has moved.
    const EventPosition told = eventPosition(*this, eventType, message);
    if (told.devicePixels) {
        takeShownPosition(told.devicePixels);
    } else if (told.worthALook) {
        // Mapped, framed, or moved within a frame: looked at once Qt has handled the event.
        QMetaObject::invokeMethod(this, qOverload<>(&WidgetWindow::takeShownPosition), Qt::QueuedConnection);
    }
    return QWidget::nativeEvent(eventType, message, result);
}

PrayerCore::AppLanguage WidgetWindow::language() const
{
    return language_ ? language_() : PrayerCore::AppLanguage::english();
}

std::unique_ptr<QMenu> WidgetWindow::contextMenu()
{
    const PrayerCore::AppLanguage language = this->language();
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("widgetMenu"));
    menu->setLayoutDirection(language.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    menu->addAction(QString::fromStdString(language.text("Add Widgets…")), this, &WidgetWindow::galleryRequested);
    menu->addSeparator();
    menu->addAction(QString::fromStdString(language.text("Remove Widget")), this, &WidgetWindow::removeRequested);
    return menu;
}

void WidgetWindow::contextMenuEvent(QContextMenuEvent* event)
{
    contextMenu()->exec(event->globalPos());
}

} // namespace WidgetHost
