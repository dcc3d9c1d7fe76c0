/*
 * Builds the widget for each section of the application, each taking the shared store and the
 * given parent. Each listed section gets its own view. Any other section value falls out of the
 * switch to a placeholder that shows only the section's title and keeps it in the current
 * language. The settings window takes its screen from makeSettingsScreen.
 */
#include "app/views/shell/SectionScreens.hpp"

#include "app/state/AppStore.hpp"
#include "app/views/planner/FlightPlannerView.hpp"
#include "app/views/settings/LocationsView.hpp"
#include "app/views/today/QiblaView.hpp"
#include "app/views/timetables/RamadanView.hpp"
#include "app/views/settings/SettingsView.hpp"
#include "app/views/timetables/TimetableView.hpp"
#include "app/views/today/TodayView.hpp"
#include "app/views/style/ViewStyle.hpp"

#include <QVBoxLayout>

namespace Orvessa {

namespace {

// An empty screen that shows only its section's title, for the sections whose screens come later.
QWidget* placeholder(AppSection section, AppStore& store, QWidget* parent)
{
    auto* screen = new QWidget(parent);
    const auto raw = rawValue(section);
    screen->setObjectName(QStringLiteral("placeholder-") + QString::fromUtf8(raw.data(), static_cast<int>(raw.size())));
    auto* column = new QVBoxLayout(screen);
    auto* title = new ToneLabel(ViewStyle::TextStyle::title2, ViewStyle::Tone::secondary, screen);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // The store is captured by reference. The connection below uses the title as its context, so
    // it ends when the title is destroyed.
    auto retitle = [title, section, &store] {
        title->setTextIfChanged(QString::fromStdString(Orvessa::title(section, store.preferences().language)));
    };
    QObject::connect(&store, &AppStore::changed, title, retitle);
    // Sets the title once now, so it shows before the store's first change.
    retitle();
    return screen;
}

} // namespace

QWidget* makeSectionScreen(AppSection section, AppStore& store, QWidget* parent)
{
    switch (section) {
    case AppSection::today: return new TodayView(store, parent);
    case AppSection::qibla: return new QiblaView(store, parent);
    case AppSection::flights: return new FlightPlannerView(store, parent);
    case AppSection::ramadan: return new RamadanView(store, parent);
    case AppSection::timetable: return new TimetableView(store, false, std::nullopt, parent);
    case AppSection::locations: return new LocationsView(store, parent);
    case AppSection::settings: return new SettingsView(store, parent);
    }
    // Each case returns, so only a section value not named in the switch reaches here.
    return placeholder(section, store, parent);
}

QWidget* makeSettingsScreen(AppStore& store, QWidget* parent)
{
    // Each call builds a separate SettingsView with the given parent.
    return new SettingsView(store, parent);
}

} // namespace Orvessa
