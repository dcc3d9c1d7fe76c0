/*
 * Lays out one flight at the entry's instant for both widgets. The constructor fixes the phase
 * once from the entry's date. It then builds, top to bottom, the route row, a phase caption, a
 * status row and, in the medium family before arrival, a row of upcoming on-board prayers. The
 * static helpers currentPlace, nextPrayer and upcomingPrayers work from the flight estimate alone
 * and each work out the phase again themselves. statusColumn and upcomingPrayersRow read the
 * stored flight_, preferences_ and phase_, so they must run only after the initializer list has
 * set those fields.
 */
#include "widgets/Selvane/FlightWidgetContent.hpp"

#include "Heliq/Qibla.hpp"
#include "PrayerCore/Flight/FlightClock.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"
#include "widgets/widgetkit/SystemSymbol.hpp"
#include "widgets/widgetkit/TextTimer.hpp"
#include "widgets/widgetkit/WidgetModifiers.hpp"
#include "widgets/Selvane/ViewText.hpp"
#include "widgets/Selvane/WidgetQiblaView.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace Selvane {

using namespace ViewText;
using WidgetKit::TextColor;
using WidgetKit::TextStyle;

// phase_ is computed from flight_, not from the moved-from parameter. This works only because
// flight_ is declared, and so initialized, before phase_; reordering the fields would read an
// unset estimate.
FlightWidgetContent::FlightWidgetContent(const PrayerEntry& entry, PrayerCore::FlightEstimate flight,
                                         PrayerCore::AppPreferences preferences,
                                         const WidgetKit::WidgetEnvironment& environment, QWidget* parent)
    : QWidget(parent), flight_(std::move(flight)), preferences_(std::move(preferences)),
      phase_(flight_.phase(entry.date))
{
    setObjectName(QStringLiteral("flightContent"));
    const PrayerCore::AppLanguage& language = preferences_.language;
    const PrayerCore::FlightPlan& plan = flight_.plan;
    // Only systemMedium gets the Qibla dial and the upcoming prayers. Every other family shows
    // just the route, the phase and the status.
    const bool medium = environment.family == WidgetKit::WidgetFamily::systemMedium;

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);

    // The route: where the user flies is nobody else's business on a locked screen.
    auto* routeRow = new QHBoxLayout;
    routeRow->setSpacing(4);
    auto* plane = new WidgetKit::SymbolView("airplane", 11);
    routeRow->addWidget(plane);
    auto* route = line(QStringLiteral("route"), plan.departureAirport.code + " → " + plan.arrivalAirport.code,
                       TextStyle::caption);
    route->setFont(weighted(route->font(), QFont::Medium));
    WidgetKit::privacySensitive(route);
    routeRow->addWidget(route, 1);
    stack->addLayout(routeRow);

    // The three phases map to three caption keys. Any value other than the first two gets the
    // arrived caption.
    const char* phaseKey = phase_ == PrayerCore::FlightPhase::beforeDeparture ? "Flight scheduled"
                           : phase_ == PrayerCore::FlightPhase::airborne      ? "In flight · estimated"
                                                                              : "Arrived · airport times";
    stack->addWidget(line(QStringLiteral("phase"), language.text(phaseKey), TextStyle::caption2, TextColor::secondary));

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    // The status column takes all the free width of the row, and the dial, when there is one,
    // keeps its own size.
    statusRow->addWidget(statusColumn(entry, environment), 1, Qt::AlignVCenter);
    if (medium) {
        const PrayerCore::Place place = currentPlace(flight_, entry.date);
        // When the place is not valid no dial is added, rather than drawing a bearing from
        // unusable coordinates.
        if (place.isValid()) {
            const double bearing = Heliq::Qibla({place.latitude, place.longitude}).direction;
            statusRow->addWidget(new WidgetQiblaView(bearing, language), 0, Qt::AlignVCenter);
        }
    }
    stack->addLayout(statusRow);

    // The row is left out after arrival, when the status column counts down to a ground prayer
    // instead. In the small family it is left out in every phase.
    if (medium && phase_ != PrayerCore::FlightPhase::arrived) {
        stack->addWidget(upcomingPrayersRow(entry.date));
    }
}

PrayerCore::Place FlightWidgetContent::currentPlace(const PrayerCore::FlightEstimate& flight, Heliq::Date date)
{
    // The phase is taken from the date passed in, not from a view, so this helper can run without
    // a constructed widget.
    switch (flight.phase(date)) {
    case PrayerCore::FlightPhase::beforeDeparture:
        return flight.plan.departureAirport.place();
    case PrayerCore::FlightPhase::airborne:
        // Any std::exception from the position estimate is caught here, so a failed estimate only
        // moves the dial to the departure airport and never ends the constructor.
        try {
            return PrayerCore::FlightPrayerEngine::position(date, flight.plan);
        } catch (const std::exception&) {
            return flight.plan.departureAirport.place();
        }
    case PrayerCore::FlightPhase::arrived:
        return flight.plan.arrivalAirport.place();
    }
    // Reached only for a phase value outside the three listed; the departure airport is then the
    // default.
    return flight.plan.departureAirport.place();
}

std::optional<FlightWidgetContent::NextPrayer> FlightWidgetContent::nextPrayer(const PrayerEntry& entry,
                                                                                const PrayerCore::FlightEstimate& flight)
{
    switch (flight.phase(entry.date)) {
    case PrayerCore::FlightPhase::beforeDeparture:
        return std::nullopt;
    case PrayerCore::FlightPhase::airborne:
        // In flight the estimate's own event list decides. When no event follows the date, the
        // result is empty and the status column counts down to the landing instead.
        if (const auto event = flight.nextPrayer(entry.date)) {
            return NextPrayer {event->prayer, event->date};
        }
        return std::nullopt;
    case PrayerCore::FlightPhase::arrived:
        // After arrival this uses the ground prayer that PrayerEntry::make computed. It is absent
        // when that calculation failed or found no prayer, and the column then shows the error or
        // the update hint.
        if (entry.next) {
            return NextPrayer {entry.next->prayer, entry.next->date};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<PrayerCore::FlightPrayerEvent> FlightWidgetContent::upcomingPrayers(const PrayerCore::FlightEstimate& flight,
                                                                               Heliq::Date date)
{
    std::vector<PrayerCore::FlightPrayerEvent> upcoming;
    for (const auto& event : flight.events) {
        // Sunrise is skipped, and an event exactly at the date already counts as started because
        // the test is strictly later.
        if (event.prayer != PrayerCore::Prayer::sunrise && event.date > date) {
            upcoming.push_back(event);
            // The loop stops at the third match, so even a flight with many events gives at most
            // three cells.
            if (upcoming.size() == 3) {
                break;
            }
        }
    }
    return upcoming;
}

QWidget* FlightWidgetContent::countdown(Heliq::Date from, Heliq::Date target,
                                        const WidgetKit::WidgetEnvironment& environment)
{
    // A target that has already passed counts over an empty interval instead of backwards.
    auto* timer = new WidgetKit::TextTimer(from, std::max(target, from), environment.clock, TextStyle::title3);
    timer->setObjectName(QStringLiteral("countdown"));
    timer->setMinimumScaleFactor(0.75);
    return timer;
}

QWidget* FlightWidgetContent::statusColumn(const PrayerEntry& entry, const WidgetKit::WidgetEnvironment& environment)
{
    const PrayerCore::AppLanguage& language = preferences_.language;
    const PrayerCore::FlightPlan& plan = flight_.plan;
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("statusColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    // Wraps PrayerCore::format so that each branch below chooses only the clock and the instant.
    // The plan, the preferences and the trailing false are the same in every branch.
    const auto clockTime = [&](PrayerCore::FlightClock clock, Heliq::Date instant) {
        auto* time = line(QStringLiteral("statusTime"), PrayerCore::format(clock, instant, plan, preferences_, false),
                          TextStyle::headline);
        return time;
    };

    // The branches are tried in order. Before departure the column shows the departure time.
    // Otherwise it shows a next prayer whenever nextPrayer finds one, in flight or on the ground.
    // Failing that, while still airborne, it shows the arrival. Failing that, after arrival with
    // no ground prayer, it shows a message.
    if (phase_ == PrayerCore::FlightPhase::beforeDeparture) {
        layout->addWidget(line(QStringLiteral("statusTitle"), language.text("Departure time"), TextStyle::caption));
        layout->addWidget(clockTime(PrayerCore::FlightClock::departure, plan.departure));
        layout->addWidget(countdown(entry.date, plan.departure, environment));
    } else if (const auto next = nextPrayer(entry, flight_)) {
        auto* title = line(QStringLiteral("statusTitle"), PrayerCore::title(next->prayer, language), TextStyle::title2);
        title->setFont(weighted(title->font(), QFont::Bold));
        layout->addWidget(title);
        // Prayer instants stay in UTC, also after landing: the same clock the upcoming prayers use.
        layout->addWidget(clockTime(PrayerCore::FlightClock::utc, next->date));
        layout->addWidget(countdown(entry.date, next->date, environment));
    } else if (phase_ == PrayerCore::FlightPhase::airborne) {
        layout->addWidget(
            line(QStringLiteral("statusTitle"), language.text("No prayer starts before landing."), TextStyle::caption));
        layout->addWidget(clockTime(PrayerCore::FlightClock::arrival, plan.arrival));
        layout->addWidget(countdown(entry.date, plan.arrival, environment));
    } else {
        // The error text is itself the translation key, so a known calculation error reads in the
        // record's language. Without an error the user is asked to update the location.
        const std::string message = entry.error ? language.text(*entry.error) : language.text("Open app to update location");
        layout->addWidget(line(QStringLiteral("statusTitle"), message, TextStyle::caption));
    }
    return column;
}

// Builds one cell for each upcoming on-board prayer, titled in the record's language and timed on
// the UTC clock, like the status column. An empty list gives an empty row.
QWidget* FlightWidgetContent::upcomingPrayersRow(Heliq::Date date)
{
    const PrayerCore::AppLanguage& language = preferences_.language;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("upcomingPrayers"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto& event : upcomingPrayers(flight_, date)) {
        auto* cell = new QWidget;
        // Each cell's object name carries the event's id, so the cells of different events have
        // different names.
        cell->setObjectName(QStringLiteral("upcoming.") + qt(event.id()));
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setSpacing(1);
        cellLayout->addWidget(line(QStringLiteral("upcomingTitle"), PrayerCore::title(event.prayer, language),
                                   TextStyle::caption2, TextColor::secondary));
        cellLayout->addWidget(line(QStringLiteral("upcomingTime"),
                                   PrayerCore::format(PrayerCore::FlightClock::utc, event.date, flight_.plan, preferences_, false),
                                   TextStyle::caption2));
        layout->addWidget(cell, 0, Qt::AlignVCenter);
        // A stretch after every cell, the last one included, hands out the leftover width evenly
        // behind each cell.
        layout->addStretch(1);
    }
    return row;
}

} // namespace Selvane
