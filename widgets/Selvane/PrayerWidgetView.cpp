/*
 * Builds the prayer-times widget's view from one entry. content picks one of three layouts. While
 * the record's flight is airborne it uses the shared flight layout. When the entry has a record, a
 * schedule and a next prayer it uses the schedule layout. Otherwise it uses the open-app state
 * with the entry's error or an invitation. The schedule layout stacks the place name, a headline
 * sized for the family, the day row in the medium family, the Hijri date and optional notes. Every
 * text that depends on the place takes its place and settings from shownPlace and
 * shownPreferences, and all texts use the language fixed in the constructor.
 */
#include "widgets/Selvane/PrayerWidgetView.hpp"

#include "Heliq/Qibla.hpp"
#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Engine/PrayerFormat.hpp"
#include "PrayerCore/Records/PlaceNames.hpp"
#include "widgets/widgetkit/SystemSymbol.hpp"
#include "widgets/widgetkit/TextTimer.hpp"
#include "widgets/widgetkit/WidgetModifiers.hpp"
#include "widgets/Selvane/FlightWidgetContent.hpp"
#include "widgets/Selvane/ViewText.hpp"
#include "widgets/Selvane/WidgetBody.hpp"
#include "widgets/Selvane/WidgetQiblaView.hpp"
#include "platform/text/ToolTip.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace Selvane {

using namespace ViewText;
using WidgetKit::TextColor;
using WidgetKit::TextStyle;

namespace {

// One day in seconds. An age beyond this, counted from updatedAt to the entry's date, marks the
// location as stale when automatic location is on.
constexpr double staleLocationAge = 86400.0;

// The place the entry's times were computed for: after the record's flight has landed, the arrival
// airport, with the flight's calculation settings; otherwise the record's own place and settings. The
// name, the clock texts and the Qibla all follow it, so that they agree with the times shown.
PrayerCore::Place shownPlace(const PrayerEntry& entry)
{
    // Dereferences context, so it needs an entry with a record. Every caller is reached only
    // through scheduleContent, which content picks only when there is one.
    return entry.context->groundPlace(entry.date);
}

// The calculation settings that match shownPlace. The place name's settings come from the record's
// own preferences instead.
PrayerCore::AppPreferences shownPreferences(const PrayerEntry& entry)
{
    return entry.context->groundPreferences(entry.date);
}

} // namespace

// language_ is set in the initializer list because content and its helpers, called in the body,
// read it.
PrayerWidgetView::PrayerWidgetView(const PrayerEntry& entry, const WidgetKit::WidgetEnvironment& environment,
                                   QWidget* parent)
    : QWidget(parent),
      language_(entry.context ? entry.context->preferences.language : PrayerCore::AppLanguage::english())
{
    setObjectName(QStringLiteral("PrayerWidgetView"));
    widgetBody(this, content(entry, environment), language_, QString::fromLatin1(url));
}

bool PrayerWidgetView::showsStaleLocationHint(const PrayerEntry& entry)
{
    // Measures age at the entry's date, not at the current clock, so an entry later in the
    // timeline can show the hint while an earlier one does not. An age of exactly one day is not
    // yet stale.
    return entry.context && entry.context->preferences.automaticLocation &&
           entry.date - entry.context->updatedAt > staleLocationAge;
}

QWidget* PrayerWidgetView::content(const PrayerEntry& entry, const WidgetKit::WidgetEnvironment& environment)
{
    // Airborne is checked first. PrayerEntry::make leaves schedule and next empty on board, so
    // without this test an in-flight entry would fall through to the open-app state.
    if (entry.context && isAirborne(*entry.context, entry.date)) {
        return new FlightWidgetContent(entry, *entry.context->flight, entry.context->preferences, environment);
    }
    // A schedule without a next prayer also falls through to the open-app state, because both
    // headlines and the countdown dereference entry.next.
    if (entry.context && entry.schedule && entry.next) {
        return scheduleContent(entry, environment);
    }
    return openAppState(entry);
}

QWidget* PrayerWidgetView::countdown(const PrayerEntry& entry, const WidgetKit::WidgetEnvironment& environment)
{
    // A next prayer that lies before the entry counts over an empty interval instead of backwards.
    auto* timer = new WidgetKit::TextTimer(entry.date, std::max(entry.next->date, entry.date), environment.clock,
                                           TextStyle::title3);
    timer->setObjectName(QStringLiteral("countdown"));
    return timer;
}

QWidget* PrayerWidgetView::scheduleContent(const PrayerEntry& entry, const WidgetKit::WidgetEnvironment& environment)
{
    const bool medium = environment.family == WidgetKit::WidgetFamily::systemMedium;

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("scheduleContent"));
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    // The medium family also fits a day row, so its blocks sit closer together.
    stack->setSpacing(medium ? 6 : 8);

    // The record carries the saved places, so a twin of another reads apart here as in the application.
    const PrayerCore::PlaceNames::ShownName shown = PrayerCore::PlaceNames::shown(shownPlace(entry), entry.context->preferences);
    auto* place = line(QStringLiteral("placeName"), shown.text(), TextStyle::caption, TextColor::primary, false);
    // What tells a twin apart stays on the line; the name before it is shortened instead.
    place->setKeptEnd(QString::fromStdString(shown.distinction()).size());
    place->setFont(weighted(place->font(), QFont::Medium));
    // A long name ends at a word; pointing at it, or a screen reader, gives the whole name.
    place->setToolTip(platform::text::plainToolTip(place->text()));
    place->setAccessibleName(place->text());
    // Read instead of the tooltip, which holds a name that looks like markup escaped.
    place->setAccessibleDescription(place->text());
    WidgetKit::privacySensitive(place);
    stack->addWidget(place);

    stack->addWidget(medium ? mediumHeadline(entry, environment) : smallHeadline(entry, environment));
    if (medium) {
        stack->addWidget(dayRow(entry));
    }

    // The Hijri date comes from the entry's date, the schedule and the ground settings, so it
    // agrees with the times shown above it.
    stack->addWidget(line(QStringLiteral("hijri"),
                          PrayerCore::PrayerEngine::hijriDescription(entry.date, *entry.schedule, shownPreferences(entry)),
                          TextStyle::caption2, TextColor::secondary, false));
    // The two notes have no line limit: in a small widget a translation may need two lines.
    if (entry.schedule->usedPolarFallback) {
        auto* note = line(QStringLiteral("polarEstimate"), language_.text("Polar estimate"), TextStyle::caption2,
                          TextColor::orange, false);
        note->wrapLines();
        stack->addWidget(note);
    }
    if (showsStaleLocationHint(entry)) {
        auto* note = line(QStringLiteral("staleLocationHint"), language_.text("Open app to update location"),
                          TextStyle::caption2, TextColor::secondary, false);
        note->wrapLines();
        stack->addWidget(note);
    }
    return content;
}

QWidget* PrayerWidgetView::mediumHeadline(const PrayerEntry& entry, const WidgetKit::WidgetEnvironment& environment)
{
    const PrayerCore::Place place = shownPlace(entry);
    const PrayerCore::AppPreferences preferences = shownPreferences(entry);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("nextPrayerRow"));
    // Name, time and dial read left to right in every language, like a clock face.
    row->setLayoutDirection(Qt::LeftToRight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* headline = new QWidget;
    auto* headlineLayout = new QVBoxLayout(headline);
    headlineLayout->setContentsMargins(0, 0, 0, 0);
    headlineLayout->setSpacing(3);
    auto* title = line(QStringLiteral("nextPrayerTitle"), PrayerCore::title(entry.next->prayer, language_), TextStyle::title2);
    title->setFont(weighted(title->font(), QFont::Bold));
    headlineLayout->addWidget(title);
    // The cast assumes that countdown keeps returning a WidgetText; only this medium headline lets
    // the countdown scale down.
    auto* timer = static_cast<WidgetKit::WidgetText*>(countdown(entry, environment));
    timer->setMinimumScaleFactor(0.75);
    headlineLayout->addWidget(timer);
    layout->addWidget(headline, 1, Qt::AlignVCenter);

    auto* time = line(QStringLiteral("nextPrayerTime"),
                      PrayerCore::PrayerFormat::time(entry.next->date, place, preferences), TextStyle::title2);
    time->setFont(weighted(time->font(), QFont::Bold));
    time->setAlignment(Qt::AlignCenter);
    // The name block, the time and the dial column each take stretch 1, so they share the row in
    // thirds. Without a valid place the dial column is left out and the other two share the row in
    // halves.
    layout->addWidget(time, 1, Qt::AlignVCenter);

    if (place.isValid()) {
        auto* qiblaColumn = new QWidget;
        auto* qiblaLayout = new QHBoxLayout(qiblaColumn);
        qiblaLayout->setContentsMargins(0, 0, 0, 0);
        qiblaLayout->addStretch(1);
        const double bearing = Heliq::Qibla({place.latitude, place.longitude}).direction;
        qiblaLayout->addWidget(new WidgetQiblaView(bearing, language_));
        layout->addWidget(qiblaColumn, 1, Qt::AlignVCenter);
    }
    return row;
}

QWidget* PrayerWidgetView::smallHeadline(const PrayerEntry& entry, const WidgetKit::WidgetEnvironment& environment)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("nextPrayerBlock"));
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* title = line(QStringLiteral("nextPrayerTitle"), PrayerCore::title(entry.next->prayer, language_),
                       TextStyle::title2, TextColor::primary, false);
    title->setFont(weighted(title->font(), QFont::Bold));
    // The stretch between them pushes the time to the far end of the row. Both are aligned at the
    // bottom, so the larger title and the smaller time end on one line.
    row->addWidget(title, 0, Qt::AlignBottom);
    row->addSpacing(4);
    row->addStretch(1);
    auto* time = line(QStringLiteral("nextPrayerTime"),
                      PrayerCore::PrayerFormat::time(entry.next->date, shownPlace(entry), shownPreferences(entry)),
                      TextStyle::headline, TextColor::primary, false);
    row->addWidget(time, 0, Qt::AlignBottom);
    stack->addLayout(row);
    stack->addWidget(countdown(entry, environment));
    return block;
}

QWidget* PrayerWidgetView::dayRow(const PrayerEntry& entry)
{
    const PrayerCore::Place place = shownPlace(entry);
    const PrayerCore::AppPreferences preferences = shownPreferences(entry);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("dayRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    std::vector<PrayerCore::PrayerEvent> events;
    // Sunrise is dropped from the day row, as it is from the flight's upcoming prayers, leaving
    // only the prayer times.
    std::copy_if(entry.schedule->events.begin(), entry.schedule->events.end(), std::back_inserter(events),
                 [](const PrayerCore::PrayerEvent& event) { return event.prayer != PrayerCore::Prayer::sunrise; });
    for (std::size_t index = 0; index < events.size(); ++index) {
        const PrayerCore::PrayerEvent& event = events[index];
        auto* cell = new QWidget;
        cell->setObjectName(QStringLiteral("dayCell.") + qt(event.id()));
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setSpacing(3);
        cellLayout->addWidget(line(QStringLiteral("dayTitle"), PrayerCore::title(event.prayer, language_),
                                   TextStyle::caption2, TextColor::secondary, false));
        cellLayout->addWidget(line(QStringLiteral("dayTime"),
                                   PrayerCore::PrayerFormat::time(event.date, place, preferences),
                                   TextStyle::caption, TextColor::primary, false));
        layout->addWidget(cell, 0, Qt::AlignVCenter);
        // A spacer goes only between cells. With five cells, for example, there are four spacers,
        // and the first and last cells sit at the row's edges.
        if (index + 1 < events.size()) {
            layout->addItem(new QSpacerItem(2, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        }
    }
    return row;
}

QWidget* PrayerWidgetView::openAppState(const PrayerEntry& entry)
{
    auto* state = new QWidget;
    state->setObjectName(QStringLiteral("openAppState"));
    auto* stack = new QVBoxLayout(state);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(new WidgetKit::SymbolView("moon.stars", 22));
    // The product name is not translated.
    stack->addWidget(line(QStringLiteral("productName"), "Orvessa", TextStyle::headline));
    // As in the flight layout, the error text doubles as the translation key. Without an error,
    // that is with no record or no next prayer, the user is asked to choose a location.
    const std::string message = entry.error ? language_.text(*entry.error) : language_.text("Open the app and choose a location.");
    auto* text = new WidgetKit::WidgetText(qt(message), TextStyle::caption, TextColor::secondary);
    text->setObjectName(QStringLiteral("openAppMessage"));
    text->wrapLines();
    stack->addWidget(text);
    return state;
}

} // namespace Selvane
