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

    // Looks where the display server shows the window now, for a move whose event has not reached the window
    // yet; emits moved when the user or the window manager moved it (see below).
    void takeShownPosition();

signals:
    void reloadNeeded();
    void linkActivated(const QString& url);
    void moved(const QPoint& position);
    void removeRequested();
    void galleryRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showEntry(std::size_t index);
    void schedule();
    void applyRedaction();
    void updateName();
    // Whether the window is shown at its placement, and the placement lies whole on the screens there are now.
    bool isAtPlacement() const;
    PrayerCore::AppLanguage language() const;

    Placement placement_;
    // Only the user or the window manager moves a widget that is shown where the host put it. Until it is
    // shown there, on the screen, it is on its way: mapped, framed and placed by the window manager, or
    // moved by the host; nothing it passes through is a move. Once it is there, a move is any change of its
    // device pixels, which alone tell a move from Qt mapping an unmoved window anew when the screens change.
    QPoint target_;                    // where the host put it, or where a move took it (Qt's units)
    std::optional<QPoint> settledAt_;  // its device pixels once it is there; none while on its way
    PositionSource positions_ = positionSource();
    // The user is dragging the window: wherever it goes is the user's choice, even on its way or shown aside.
    bool inHand_ = false;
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
    std::function<PrayerCore::AppLanguage()> language_;
};

} // namespace WidgetHost
