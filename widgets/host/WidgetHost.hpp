#pragma once

// moc cannot parse the standard library's <compare>, which these headers include; it needs
// none of their declarations.
#ifndef Q_MOC_RUN
#include "services/interfaces/Clock.hpp"
#include "widgets/widgetkit/WidgetBundle.hpp"
#include "widgets/host/LinkOpener.hpp"
#include "widgets/host/PlacementStore.hpp"
#include "widgets/host/WidgetGallery.hpp"
#include "widgets/host/WidgetWindow.hpp"
#endif

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace WidgetHost {

// Shows an extension's widgets on the desktop: one window per placed widget, each with its own timeline,
// reloaded at its policy's instant and whenever the application asks for all of them; remembers where
// the user placed them; hides privacy-sensitive texts while the session is locked.
class Host : public QObject {
    Q_OBJECT
public:
    Host(const WidgetKit::WidgetBundle& bundle, std::shared_ptr<const platform::Clock> clock,
         std::optional<PlacementStore> store, LinkOpener opener = openThroughApplication, QObject* parent = nullptr);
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

    // Why the last save of the placements failed; empty when it did not.
    const QString& saveError() const { return saveError_; }

public slots:
    // Asks every widget's provider for a new timeline (the application's "reload all timelines").
    void reloadAllTimelines();
    void setLocked(bool locked);

signals:
    // The last widget is gone and the gallery is closed: nothing is left to show.
    void empty();

private:
    WidgetWindow* createWindow(const Placement& placement);
    void reload(WidgetWindow* window);
    void save();
    void saveFailed(const std::string& description);

    const WidgetKit::WidgetBundle& bundle_;
    std::shared_ptr<const platform::Clock> clock_;
    std::optional<PlacementStore> store_;
    LinkOpener opener_;
    std::vector<WidgetWindow*> windows_;
    QPointer<WidgetGallery> gallery_;
    bool locked_ = false;
    QString saveError_;
};

} // namespace WidgetHost
