#pragma once

// moc cannot parse the standard library's <compare>, which these headers include; it needs
// none of their declarations.
#ifndef Q_MOC_RUN
#include "PrayerCore/Localization/AppLanguage.hpp"
#include "platform/storage/BackgroundWriter.hpp"
#include "services/desktop/NotificationDeliverer.hpp"
#include "services/desktop/WallClockAlarm.hpp"
#include "services/interfaces/Clock.hpp"
#include "services/interfaces/LoginItemService.hpp"
#include "widgets/widgetkit/WidgetBundle.hpp"
#include "widgets/host/LinkOpener.hpp"
#include "widgets/host/PlacementStore.hpp"
#include "widgets/host/WidgetGallery.hpp"
#include "widgets/host/WidgetWindow.hpp"
#endif

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QScreen;

namespace WidgetHost {

// Shows an extension's widgets on the desktop: one window per placed widget, each with its own timeline,
// reloaded at its policy's instant and whenever the application asks for all of them; remembers where
// the user placed them; hides privacy-sensitive texts while the session is locked.
//
// Each window waits for its next entry on an alarm from `alarms` (none: windows change only when told).
// The `autostart` entry is registered when the first widget is placed, so that the host comes back at
// the next login, and removed with the last widget.
//
// A widget is always shown whole on a screen: one placed where no screen is now (a monitor unplugged, the
// resolution lowered) is shown on the nearest screen, at start and whenever the screens change, and its
// placement stays, so that it comes back where it was once its screen does.
//
// Placements that cannot be saved or read are told to the user, in the widgets' language: in the gallery
// while it is open, else as a desktop notification. Each failure is told once, not at every retry; the
// gallery shows it for as long as it lasts. So is every copy of unreadable placements that a save keeps
// beside the file, at start as while running (another program may damage the file at any time); the
// gallery shows it while the copy is there.
class Host : public QObject {
    Q_OBJECT
public:
    using AlarmFactory = std::function<std::unique_ptr<platform::WallClockAlarm>()>;
    using LanguageSource = std::function<PrayerCore::AppLanguage()>;

    Host(const WidgetKit::WidgetBundle& bundle, std::shared_ptr<const platform::Clock> clock,
         std::optional<PlacementStore> store, LinkOpener opener = openThroughApplication, AlarmFactory alarms = {},
         std::shared_ptr<platform::LoginItemService> autostart = nullptr, QObject* parent = nullptr);
    ~Host() override;

    // The extension's widgets as they are now (their gallery texts follow the shared record).
    std::vector<std::shared_ptr<const WidgetKit::WidgetConfiguration>> configurations() const;
    std::shared_ptr<const WidgetKit::WidgetConfiguration> configuration(const QString& kind) const;

    // Shows the remembered widgets; returns how many there are.
    std::size_t restore();

    // Places a new widget and remembers it. Null for a kind or family the extension does not offer.
    WidgetWindow* addWidget(const QString& kind, WidgetKit::WidgetFamily family, QPoint position);
    void removeWidget(WidgetWindow* window);
    const std::vector<WidgetWindow*>& windows() const { return windows_; }

    void showGallery();
    WidgetGallery* gallery() const { return gallery_; }

    bool isLocked() const { return locked_; }

    // Who tells where the widgets are shown: the platform the host runs on, unless set. Where nobody does
    // (Wayland), the compositor puts each widget where it likes and never says where: no placement changes
    // then, and the gallery says that the places are kept for a desktop that lets programs place windows.
    void setPositionSource(PositionSource source);
    bool placesWidgets() const { return positions_ != PositionSource::none; }

    // The language of the widgets, which the host's own texts follow; asked anew at each use. English
    // until a source is set.
    void setLanguageSource(LanguageSource source);
    PrayerCore::AppLanguage language() const;
    // Where failures are told while no gallery is open; without one they go only to the standard error.
    void setNotifier(std::shared_ptr<platform::NotificationDeliverer> notifier);

    // Why the last save of the placements failed; empty when it did not.
    const QString& saveError() const { return saveError_; }
    // Why the stored placements could not (all) be read at start; empty when they could, and again once a
    // save has landed (the unreadable file is kept beside it then).
    const QString& loadError() const { return loadError_; }
    // The copy of unreadable placements that a save kept last; empty when none was kept.
    const std::filesystem::path& keptCopy() const { return keptCopy_; }
    // What the user is told of those now, translated; empty when nothing is wrong.
    QStringList problems() const;
    // Why the autostart entry could not be written or removed; empty when it could.
    const QString& autostartError() const { return autostartError_; }

public slots:
    // Saves where each widget is shown now, if that is not what the host last heard (the window manager
    // moved one a moment ago, and its event still waits in the queue), and blocks until every save of the
    // placements handed over so far has reached the file (or failed): quitting, by any path, keeps what
    // the screen shows and waits for the placements in flight. Destroying the host waits as well.
    void finishSaves();

    // Asks every widget's provider for a new timeline (the application's "reload all timelines").
    void reloadAllTimelines();
    void setLocked(bool locked);

signals:
    // The last widget is gone and the gallery is closed: nothing is left to show.
    void empty();
    // After a change of the screens, every widget is shown whole again, where the host put it.
    void placedAnew();

private:
    WidgetWindow* createWindow(const Placement& placement);
    // Shows `window` at its placement, or on the nearest screen when its placement is not on one.
    void keepOnScreen(WidgetWindow* window);
    // Looks at every widget again once the screens have settled (several changes come together).
    void screensChanged();
    void watchScreen(QScreen* screen);
    void checkPlacedAnew();
    void reload(WidgetWindow* window);
    void save();
    void waitForSaves();
    void updateAutostart(bool wanted);
    void saveFailed(const platform::BackgroundWriter::Failure& failure);
    // A save landed: the failures it ends are over.
    void saved();
    // Tells the user `message` once: the gallery shows it when open, else a notification carries it.
    void tell(const QString& identifier, const QString& message);
    void problemsChanged();
    void keptCopyMade(const std::filesystem::path& copy);
    QString loadProblem() const;
    QString keptCopyProblem() const;

    const WidgetKit::WidgetBundle& bundle_;
    std::shared_ptr<const platform::Clock> clock_;
    std::optional<PlacementStore> store_;
    LinkOpener opener_;
    AlarmFactory alarms_;
    std::shared_ptr<platform::LoginItemService> autostart_;
    std::vector<WidgetWindow*> windows_;
    QPointer<WidgetGallery> gallery_;
    bool locked_ = false;
    PositionSource positions_ = positionSource();
    bool screensCheckPending_ = false;
    bool placingAnew_ = false; // the screens changed: placedAnew is told once every widget has arrived
    QString saveError_;
    std::optional<platform::StorageError> saveFailure_; // the storage error behind saveError_, when it was one
    std::uint64_t saves_ = 0;    // saves handed to the background writer so far
    std::uint64_t failedAt_ = 0; // the number of saves handed over when the last failure was heard
    QString autostartError_;
    QString loadError_;
    std::optional<platform::StorageError> loadFailure_; // when the file could not be read at all
    std::filesystem::path keptCopy_;
    LanguageSource language_;
    std::shared_ptr<platform::NotificationDeliverer> notifier_;
};

} // namespace WidgetHost
