#pragma once

// moc cannot parse the standard library's <compare>, which these headers include; it needs
// none of their declarations.
#ifndef Q_MOC_RUN
#include "PrayerCore/Localization/AppLanguage.hpp"
#include "services/desktop/WallClockAlarm.hpp"
#include "services/interfaces/Clock.hpp"
#include "widgets/widgetkit/WidgetConfiguration.hpp"
#include "widgets/host/Placement.hpp"
#include "widgets/host/ShownPosition.hpp"
#endif

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;

namespace WidgetHost {

// One placed widget: a small frameless window of its family's size that shows the entry of its timeline
// that is due, switches to the next at that entry's date and asks for a new timeline at the reload
// instant. A click opens the view's link; dragging moves the window.
//
// It waits for those instants on a wall-clock alarm, which keeps counting through a suspend and goes off
// when the clock is set, so an entry that fell due meanwhile shows at once. Without an alarm the window
// changes only when advance() is called.
//
// The window is named after its widget and the place the entry shows ("Orvessa · Prayer Times · Jakarta"),
// for window lists and screen readers; while its texts are hidden (the session is locked) after the
// widget alone.
class WidgetWindow : public QWidget {
    Q_OBJECT
public:
    WidgetWindow(Placement placement, std::shared_ptr<const platform::Clock> clock,
                 std::unique_ptr<platform::WallClockAlarm> alarm = nullptr, QWidget* parent = nullptr);

    const Placement& placement() const { return placement_; }
    // Showing also looks where the window went: without a window manager it is there at once.
    void setVisible(bool visible) override;
    // The view of the entry shown now; null before the first timeline.
    QWidget* view() const { return view_; }
    // The date of the entry shown now.
    std::optional<Heliq::Date> shownEntryDate() const { return shownDate_; }
    // When the window next looks at its timeline (the next entry or the reload instant).
    std::optional<Heliq::Date> nextChange() const { return nextChange_; }

    // Takes a new timeline from the configuration that made it and shows its current entry.
    void setTimeline(std::shared_ptr<const WidgetKit::WidgetConfiguration> configuration, WidgetKit::AnyTimeline timeline);

    // Looks at the clock: shows the entry now due, and asks for a reload once the reload instant has come.
    void advance();

    // Hides (or shows again) every text its view marks privacy-sensitive.
    void setRedacted(bool redacted);
    bool isRedacted() const { return redacted_; }

    // The language of the window's own texts (its menu); English until set.
    void setLanguageSource(std::function<PrayerCore::AppLanguage()> source) { language_ = std::move(source); }
    // The menu the window opens on a right click, in the language as it is now.
    std::unique_ptr<QMenu> contextMenu();

    // Shows the window at `position` without taking that as its placement: the host brings a widget whose
    // screen is gone onto one that is there, and the placement stays for the day its screen comes back.
    void showAt(QPoint position);

    // Who tells where the window is shown; the platform's own source until set.
    void setPositionSource(PositionSource source) { positions_ = source; }

    // The screens are changing: the window manager may move the window onto the ones that are left, which is
    // no move of the user's. Nothing is taken as a move until the host shows the window anew (showAt).
    void screensChanging();

    // Whether the window is shown where the host put it, or where the user moved it since: not while the
    // window manager frames and places it, nor between a change of the screens and the host's placing it anew.
    bool hasArrived() const { return settledAt_.has_value(); }

    // Looks where the display server shows the window now, for a move whose event has not reached the window
    // yet; emits moved when the user or the window manager moved it (see below).
    void takeShownPosition();

signals:
    void reloadNeeded();
    void linkActivated(const QString& url);
    void moved(const QPoint& position);
    // The window is shown where the host put it (hasArrived() became true).
    void arrived();
    void removeRequested();
    void galleryRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // As takeShownPosition(), with the window's corner where an event of the display server put it (device
    // pixels) instead of where the server has it now.
    void takeShownPosition(std::optional<QPoint> toldDevicePixels);
    void showEntry(std::size_t index);
    void schedule();
    void applyRedaction();
    void updateName();
    PrayerCore::AppLanguage language() const;

    Placement placement_;
    // Only the user moves a widget that is shown where the host put it, directly or through the window
    // manager. Until it is shown there, on the screen, it is on its way: mapped, framed and placed by the
    // window manager, moved by the host, or moved by the window manager because the screens changed; nothing
    // it passes through is a move. Once it is there, a move is any change of its device pixels, which alone
    // tell a move from Qt mapping an unmoved window anew when the screens change.
    std::optional<QPoint> target_;     // where the host put it, or where a move took it (Qt's units); none
                                       // while the screens change, until the host places it anew
    std::optional<QPoint> settledAt_;  // its device pixels once it is there; none while on its way
    PositionSource positions_ = positionSource();
    // The user started a drag on the window since the host last placed it: wherever it goes is the user's
    // choice, even on its way (a window manager that put it elsewhere when mapping it).
    bool inHand_ = false;
    bool placing_ = false; // the host is moving it: Qt's events meanwhile tell of the move Qt has yet to make
    std::shared_ptr<const platform::Clock> clock_;
    std::shared_ptr<const WidgetKit::WidgetConfiguration> configuration_;
    WidgetKit::AnyTimeline timeline_;
    std::optional<std::size_t> shownIndex_;
    std::optional<Heliq::Date> shownDate_;
    std::optional<Heliq::Date> nextChange_;
    QPointer<QWidget> view_;
    std::unique_ptr<platform::WallClockAlarm> alarm_;
    bool redacted_ = false;
    bool reloadRequested_ = false;
    std::optional<QPoint> pressPosition_;
    bool dragging_ = false;
    bool systemMoveAsked_ = false; // the window manager was asked to move the window for this press
    std::function<PrayerCore::AppLanguage()> language_;
};

} // namespace WidgetHost
