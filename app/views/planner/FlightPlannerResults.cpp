// The flight planner's results: the route with its prayer starts and the save buttons, the chart of the
// sun along the route, and the prayer starts at the two airports around departure and arrival.
//
// The widgets are built once and then filled for each estimate, clock and language: a new estimate
// changes texts, rows and the chart's points instead of building the group, its chart above all, again.
#include "app/views/planner/FlightPlannerView.hpp"
#include "app/views/style/ScreenReader.hpp"
#include "app/views/style/ViewStyle.hpp"

#include "app/state/AppStore.hpp"
#include "app/views/planner/FlightPlannerForm.hpp"
#include "app/views/planner/FlightPlannerResultsParts.hpp"
#include "app/views/style/ChoiceList.hpp"
#include "app/views/style/Theme.hpp"

#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Engine/PrayerFormat.hpp"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Orvessa {

using namespace PlannerForm;
using PrayerCore::FlightClock;
using PrayerCore::FlightEstimate;
using PrayerCore::Prayer;

namespace {

// Altitude of the sun's centre at the moment the upper limb touches the horizon, refraction included.
constexpr double horizonAltitude = -0.833;

// Instants (seconds since 1970) for about three axis marks between `start` and `end`: the multiples of the
// first round step that gives at most three of them.
std::vector<double> timeMarks(double start, double end)
{
    // Candidate steps in seconds, from one minute to a week. For a 5-hour flight (18000 s), 3600
    // gives 5 marks, which is too many, and 7200 gives 2.5, so 7200 is chosen. If even a day gives
    // more than three, the week is used.
    static constexpr double steps[] = {
        60,        120,       300,       600,       900,       1200,      1800,      3600,      2 * 3600,
        3 * 3600,  4 * 3600,  6 * 3600,  8 * 3600,  12 * 3600, 86400,     2 * 86400, 7 * 86400,
    };
    std::vector<double> marks;
    // This also returns no marks when either end is NaN, since the comparison is then false.
    if (!(end > start)) {
        return marks;
    }
    double chosen = steps[std::size(steps) - 1];
    for (double step : steps) {
        if ((end - start) / step <= 3) {
            chosen = step;
            break;
        }
    }
    // The first mark is the first multiple of the step at or after `start`, so marks fall on round
    // epoch seconds and all lie within [start, end].
    for (double mark = std::ceil(start / chosen) * chosen; mark <= end; mark += chosen) {
        marks.push_back(mark);
    }
    return marks;
}

} // namespace

// Builds the results group once. Widgets belong to `group` through Qt parents, while the returned
// Results holds pointers to them so fillResults can refill them. The order of addWidget calls sets
// the order on screen: route summary, sun chart, then the before-departure and after-arrival
// schedules.
std::unique_ptr<FlightPlannerView::Results> FlightPlannerView::buildResults()
{
    auto results = std::make_unique<Results>();
    results->group = new QWidget;
    results->group->setObjectName("flightPlanner.results");
    auto* column = new QVBoxLayout(results->group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    Section route = makeSection(results->group, "results.route");
    results->routeHeader = route.header;
    results->summary = makeSummary(route.panel);
    route.rows->addWidget(results->summary->content);
    column->addWidget(route.widget);

    Section sun = makeSection(results->group, "results.sun");
    results->sunHeader = sun.header;
    results->chart = makeChart(sun.panel);
    sun.rows->addWidget(results->chart->view);
    column->addWidget(sun.widget);

    results->before = makeSchedule(true, results->group);
    results->after = makeSchedule(false, results->group);
    column->addWidget(results->before->section.widget);
    column->addWidget(results->after->section.widget);
    return results;
}

// Refills every part for a new estimate, clock or language without building anything again; each
// fill reads the store's current preferences.
void FlightPlannerView::fillResults(Results& results, const FlightEstimate& estimate)
{
    const PrayerCore::AppLanguage& language = store_.preferences().language;
    results.routeHeader->setText(qs(estimate.plan.routeName()));
    results.sunHeader->setText(qs(language.text("Sun along the route")));
    fillSummary(*results.summary, estimate);
    fillChart(*results.chart, estimate);
    fillSchedule(*results.before, estimate);
    fillSchedule(*results.after, estimate);
}

// Builds a summary for one use. The Summary struct is freed on return, while its widgets stay with
// `parent`, and the button lambdas keep the shared plan alive.
QWidget* FlightPlannerView::sectionResults(const FlightEstimate& estimate, QWidget* parent)
{
    auto summary = makeSummary(parent);
    fillSummary(*summary, estimate);
    return summary->content;
}

// Like sectionResults: the chart's widgets outlive the returned-from Chart struct through
// `parent`.
QWidget* FlightPlannerView::routeChart(const FlightEstimate& estimate, QWidget* parent)
{
    auto chart = makeChart(parent);
    fillChart(*chart, estimate);
    return chart->view;
}

QWidget* FlightPlannerView::airportDaySchedules(const FlightEstimate& estimate, bool isDeparture, QWidget* parent)
{
    auto schedule = makeSchedule(isDeparture, parent);
    fillSchedule(*schedule, estimate);
    return schedule->section.widget;
}

// ---- the route's summary ----

std::unique_ptr<FlightPlannerView::Summary> FlightPlannerView::makeSummary(QWidget* parent)
{
    auto summary = std::make_unique<Summary>();
    auto* content = new QWidget(parent);
    summary->content = content;
    content->setObjectName("results.summary");
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);

    summary->distance = new QLabel(content);
    summary->distance->setObjectName("results.distance");
    summary->distance->setWordWrap(true);
    rows->addWidget(summary->distance);

    summary->duration = caption(content, "results.duration");
    rows->addWidget(summary->duration);

    summary->clockLabel = new QLabel(content);
    summary->clock = new QComboBox(content);
    QComboBox* clock = summary->clock;
    clock->setObjectName("results.clock");
    ChoiceList::chooseOnAction(*clock);
    // One empty item per FlightClock case, so that a combo index is the case's index in allCases;
    // fillSummary sets the texts in the current language.
    for (std::size_t index = 0; index < PrayerCore::allCases<FlightClock>().size(); ++index) {
        clock->addItem(QString());
    }
    // An index of -1 (an empty combo) or one past the cases is ignored. The same clock also does
    // not call updateResults again.
    connect(clock, &QComboBox::currentIndexChanged, this, [this](int index) {
        const auto& cases = PrayerCore::allCases<FlightClock>();
        if (index >= 0 && std::size_t(index) < cases.size() && cases[std::size_t(index)] != clock_) {
            clock_ = cases[std::size_t(index)];
            updateResults();
        }
    });
    rows->addWidget(formRow(content, summary->clockLabel, clock));

    summary->eventRows = new QVBoxLayout;
    summary->eventRows->setContentsMargins(0, 0, 0, 0);
    summary->eventRows->setSpacing(10);
    rows->addLayout(summary->eventRows);

    summary->none = new QLabel(content);
    summary->none->setObjectName("results.noPrayer");
    summary->none->setWordWrap(true);
    ScreenReader::statusLine(*summary->none);
    rows->addWidget(summary->none);

    summary->save = new QPushButton(content);
    summary->save->setObjectName("results.save");
    summary->activate = new QPushButton(content);
    summary->activate->setObjectName("flight.activate");
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(summary->save);
    buttons->addWidget(summary->activate);
    buttons->addStretch(1);
    rows->addLayout(buttons);
    // The buttons save the plan shown at the time of the click.
    const std::shared_ptr<PrayerCore::FlightPlan> plan = summary->plan;
    connect(summary->save, &QPushButton::clicked, this, [this, plan] { store_.saveFlight(*plan, false); });
    connect(summary->activate, &QPushButton::clicked, this, [this, plan] { store_.saveFlight(*plan, true); });

    summary->note = caption(content, "results.flightModeNote");
    rows->addWidget(summary->note);
    return summary;
}

void FlightPlannerView::fillSummary(Summary& summary, const FlightEstimate& estimate)
{
    const PrayerCore::AppPreferences& preferences = store_.preferences();
    const PrayerCore::AppLanguage& language = preferences.language;
    const PrayerCore::FlightPlan& plan = estimate.plan;
    *summary.plan = plan;

    // std::round takes halves away from zero.
    summary.distance->setText(qs(language.text(
        "Estimated route · {distance} km", {{"distance", language.number(std::int64_t(std::round(estimate.distanceKM)))}})));
    summary.duration->setText(qs(PrayerCore::PrayerFormat::countdown(plan.arrival, plan.departure, language)));

    summary.clockLabel->setText(qs(language.text("Display times in")));
    {
        // Signals are blocked while texts and the current index change, so refilling does not
        // reach the currentIndexChanged lambda and start another update.
        const QSignalBlocker blocker(summary.clock);
        const auto& clocks = PrayerCore::allCases<FlightClock>();
        for (std::size_t index = 0; index < clocks.size(); ++index) {
            summary.clock->setItemText(int(index), qs(language.text(PrayerCore::rawValue(clocks[index]))));
        }
        // The current index is clock_'s position in the allCases order.
        summary.clock->setCurrentIndex(int(std::find(clocks.begin(), clocks.end(), clock_) - clocks.begin()));
    }

    // One row per prayer start: the rows there are take the new texts, missing ones are added, extra ones go.
    QWidget* content = summary.content;
    // Rows are reused. With 3 rows and 5 events, 2 rows are added; a later estimate with 2 events
    // then deletes 3 rows from the back.
    while (summary.events.size() < estimate.events.size()) {
        Summary::Event event;
        event.row = new QWidget(content);
        event.row->setObjectName("results.event");
        auto* lines = new QVBoxLayout(event.row);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);

        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        event.name = new QLabel(event.row);
        event.name->setObjectName("results.eventName");
        QFont medium = content->font();
        medium.setWeight(QFont::Medium);
        event.name->setFont(medium);
        top->addWidget(event.name);
        event.sunNote = caption(event.row, "results.eventSunNote");
        event.sunNote->setWordWrap(false);
        top->addWidget(event.sunNote);
        top->addStretch(1);
        event.time = new QLabel(event.row);
        event.time->setObjectName("results.eventTime");
        top->addWidget(event.time);
        lines->addLayout(top);

        event.qibla = caption(event.row, "results.eventQibla");
        // The needle's numbers read left to right in every language.
        event.qibla->setLayoutDirection(Qt::LeftToRight);
        lines->addWidget(event.qibla);

        summary.eventRows->addWidget(event.row);
        // A widget added under an already visible parent stays hidden until it is shown.
        event.row->show();
        summary.events.push_back(event);
    }
    while (summary.events.size() > estimate.events.size()) {
        // Deleting the row widget also removes it from eventRows; pop_back drops the now-dangling
        // pointers.
        delete summary.events.back().row;
        summary.events.pop_back();
    }

    for (std::size_t index = 0; index < estimate.events.size(); ++index) {
        const PrayerCore::FlightPrayerEvent& event = estimate.events[index];
        Summary::Event& row = summary.events[index];
        row.name->setText(qs(PrayerCore::title(event.prayer, language)));
        const bool sunrise = event.prayer == Prayer::sunrise;
        row.sunNote->setText(sunrise ? qs(language.text("Sun event")) : QString());
        row.sunNote->setVisible(sunrise);
        row.time->setText(qs(PrayerCore::format(clock_, event.date, plan, preferences, true)));

        // The bearing has one decimal and the coordinates two, e.g. "123.4° · 51.47, -0.45";
        // snprintf truncates rather than overflows if the text is longer than 96 bytes.
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, "%.1f° · %.2f, %.2f", event.qiblaBearing, event.latitude,
                      event.longitude);
        row.qibla->setText(qs(language.text("Qibla") + " " + numbers));

        // Read out as one element.
        QStringList spoken {row.name->text()};
        if (sunrise) {
            spoken << row.sunNote->text();
        }
        spoken << row.time->text() << row.qibla->text();
        // The row's name reads as name, the Sunrise note if present, time and Qibla, joined by
        // commas.
        row.row->setAccessibleName(spoken.join(", "));
    }

    // This is also true for an empty event list, so the "no prayer" line shows both with no events
    // and with only Sunrise.
    const bool onlySunEvents = std::none_of(estimate.events.begin(), estimate.events.end(),
                                            [](const auto& event) { return event.prayer != Prayer::sunrise; });
    ScreenReader::setStatus(*summary.none, qs(language.text("No prayer starts during this flight.")));
    summary.none->setVisible(onlySunEvents);

    // Button texts mark shortcuts with '&'; the ampersand of "Save & end flight mode" is text.
    summary.save->setText(
        ViewStyle::literal(qs(language.text(store_.activeFlight() ? "Save & end flight mode" : "Save flight"))));
    // The Activate text is rebuilt on each fill, so a language change reaches it.
    summary.activate->setText(ViewStyle::literal(qs(language.text("Activate flight mode"))));
    summary.note->setText(qs(language.text("Flight mode switches reminders and widgets at departure, then uses the "
                                           "arrival airport after landing. Reminder and sound settings still apply.")));
}

// ---- the chart ----

std::unique_ptr<FlightPlannerView::Chart> FlightPlannerView::makeChart(QWidget* parent)
{
    auto parts = std::make_unique<Chart>();
    auto* chart = new QChart;
    parts->chart = chart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    // Room at the trailing end for half a time label: a mark can sit right at the arrival.
    const int halfLabel = QFontMetrics(captionFont(font())).horizontalAdvance(QStringLiteral("00:00 GMT+10")) / 2;
    // Left 0, top 4, right halfLabel, bottom 0: the last time label can centre on the arrival
    // without being clipped.
    chart->setMargins(QMargins(0, 4, halfLabel, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);

    // Both series are parented to the chart and added to it before attachAxis; QtCharts attaches
    // an axis only to a series already in the same chart.
    parts->horizon = new QLineSeries(chart);
    parts->altitude = new QLineSeries(chart);
    chart->addSeries(parts->horizon);
    chart->addSeries(parts->altitude);

    parts->timeAxis = new QCategoryAxis(chart);
    parts->timeAxis->setObjectName("results.chartTimeAxis");
    // Labels sit on their mark's value rather than in the middle of the span between category
    // ends.
    parts->timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    parts->altitudeAxis = new QValueAxis(chart);
    parts->altitudeAxis->setObjectName("results.chartAltitudeAxis");
    // Dynamic ticks anchored at 0 fall on multiples of the interval that fillChart sets, e.g. -15,
    // 0, 15, 30.
    parts->altitudeAxis->setTickType(QValueAxis::TicksDynamic);
    parts->altitudeAxis->setTickAnchor(0);
    parts->altitudeAxis->setLabelFormat("%.0f");
    const QFont small = captionFont(font());
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(parts->timeAxis), static_cast<QAbstractAxis*>(parts->altitudeAxis)}) {
        axis->setLabelsFont(small);
        axis->setTitleFont(small);
        axis->setGridLineVisible(true);
    }
    chart->addAxis(parts->timeAxis, Qt::AlignBottom);
    chart->addAxis(parts->altitudeAxis, Qt::AlignLeft);
    for (QLineSeries* series : {parts->horizon, parts->altitude}) {
        series->attachAxis(parts->timeAxis);
        series->attachAxis(parts->altitudeAxis);
    }

    auto* view = new QChartView(chart, parent);
    parts->view = view;
    view->setObjectName("results.chart");
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(Qt::NoBrush);
    view->setStyleSheet("background: transparent");
    // The fixed 150-pixel height is why fillChart allows at most four altitude intervals.
    view->setFixedHeight(150);
    // Nothing in the chart answers the keyboard; screen readers reach it through its name, and the drawing
    // surface inside it says nothing more.
    view->setFocusPolicy(Qt::NoFocus);
    ScreenReader::decoration(*view->viewport());
    view->setMinimumWidth(200);
    return parts;
}

void FlightPlannerView::fillChart(Chart& parts, const FlightEstimate& estimate)
{
    const PrayerCore::AppPreferences& preferences = store_.preferences();
    const PrayerCore::AppLanguage& language = preferences.language;
    // The palette's colours, read at every fill: a new palette is drawn by filling again.
    const QPalette colours = palette();
    const QColor text = colours.color(QPalette::WindowText);
    QColor secondary = text;
    secondary.setAlphaF(0.55f);
    QColor grid = text;
    grid.setAlphaF(0.12f);

    QList<QPointF> points;
    points.reserve(qsizetype(estimate.route.size()));
    // Starting at the horizon keeps the dashed horizon inside the altitude range even when the sun
    // stays far above or below it.
    double low = horizonAltitude;
    double high = horizonAltitude;
    for (const PrayerCore::FlightRoutePoint& point : estimate.route) {
        points.append(QPointF(point.date.secondsSince1970(), point.solarAltitude));
        low = std::min(low, point.solarAltitude);
        high = std::max(high, point.solarAltitude);
    }
    parts.altitude->setName(qs(language.text("Solar altitude")));
    // replace swaps in all points at once instead of clearing and appending one by one.
    parts.altitude->replace(points);
    parts.altitude->setPen(QPen(Theme::tint(), 2));

    const double start = estimate.plan.departure.secondsSince1970();
    // The end is at least one second after the start, so the time axis never gets an empty range
    // when arrival is not after departure.
    const double end = std::max(estimate.plan.arrival.secondsSince1970(), start + 1);
    parts.horizon->setName(qs(language.text("Horizon")));
    parts.horizon->replace(QList<QPointF> {QPointF(start, horizonAltitude), QPointF(end, horizonAltitude)});
    QPen dashed(secondary, 1);
    dashed.setDashPattern({4, 4});
    parts.horizon->setPen(dashed);

    QCategoryAxis* timeAxis = parts.timeAxis;
    // Drops the labels of the previous fill before the new marks go in.
    for (const QString& label : timeAxis->categoriesLabels()) {
        timeAxis->remove(label);
    }
    timeAxis->setRange(start, end);
    // The start value is the departure, so the first category begins at the left edge of the
    // range.
    timeAxis->setStartValue(start);
    // Category labels must differ; a mark a whole day after another gets an invisible space to stay apart.
    QStringList used;
    for (double mark : timeMarks(start, end)) {
        QString label = qs(PrayerCore::format(clock_, Heliq::Date::since1970(mark), estimate.plan, preferences, false));
        while (used.contains(label)) {
            // For example, marks at 06:00 on two days both read "06:00"; the second gets one
            // zero-width space and still looks the same.
            label += QChar(0x200B);
        }
        used << label;
        timeAxis->append(label, mark);
    }

    QValueAxis* altitudeAxis = parts.altitudeAxis;
    altitudeAxis->setTitleText(qs(language.text("Solar altitude")));
    // Marks on round angles, at most five of them in the chart's small height.
    double interval = 90;
    // The first angle whose multiples cover [low, high] in at most four intervals wins. For low
    // -0.833 and high 40: 5 gives 8-(-1)=9, 10 gives 4-(-1)=5, 15 gives 3-(-1)=4, so 15 is chosen
    // and the range is -15 to 45.
    for (double candidate : {5.0, 10.0, 15.0, 30.0, 45.0, 90.0}) {
        if ((std::ceil(high / candidate) - std::floor(low / candidate)) <= 4) {
            interval = candidate;
            break;
        }
    }
    // The range is widened outward to multiples of the interval, so both ends carry a tick.
    altitudeAxis->setRange(std::floor(low / interval) * interval, std::ceil(high / interval) * interval);
    altitudeAxis->setTickInterval(interval);

    // The axes take the palette's secondary and grid colours again on every fill.
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(timeAxis), static_cast<QAbstractAxis*>(altitudeAxis)}) {
        axis->setLabelsColor(secondary);
        axis->setTitleBrush(secondary);
        axis->setGridLineColor(grid);
        axis->setLinePenColor(grid);
    }
    // The view's accessible name is set here in the current language; makeChart hides the viewport
    // inside it from screen readers.
    parts.view->setAccessibleName(qs(language.text("Sun along the route")));
}

// ---- the airport schedules ----

std::unique_ptr<FlightPlannerView::Schedule> FlightPlannerView::makeSchedule(bool isDeparture, QWidget* parent)
{
    auto schedule = std::make_unique<Schedule>();
    schedule->isDeparture = isDeparture;
    // The section's object name says its side, e.g. "results.beforeDeparture.header" for the
    // header.
    schedule->section = makeSection(parent, isDeparture ? "results.beforeDeparture" : "results.afterArrival");
    return schedule;
}

void FlightPlannerView::fillSchedule(Schedule& schedule, const FlightEstimate& estimate)
{
    const bool isDeparture = schedule.isDeparture;
    const PrayerCore::FlightPlan& plan = estimate.plan;
    const PrayerCore::FlightAirport& airport = isDeparture ? plan.departureAirport : plan.arrivalAirport;
    const Heliq::Date instant = isDeparture ? plan.departure : plan.arrival;
    // The plan's calculation settings applied to a copy of the store's preferences. Its language
    // labels this section.
    const PrayerCore::AppPreferences preferences = plan.calculationPreferences(store_.preferences());
    const PrayerCore::AppLanguage& language = preferences.language;
    const PrayerCore::Place place = airport.place();
    // Days are counted in the airport's calendar, so "a day earlier" follows the airport's own
    // midnights.
    const platform::Calendar calendar = PrayerCore::PrayerEngine::calendar(place);

    std::vector<PrayerCore::PrayerEvent> taken;
    // Schedules run from the day before to two days after the instant, so two prayers on each side
    // are found even close to midnight. A day the calendar cannot form is skipped.
    for (std::int64_t offset : {-1, 0, 1, 2}) {
        const std::optional<Heliq::Date> day = calendar.addingDays(offset, instant);
        if (!day) {
            continue;
        }
        PrayerCore::DailySchedule daySchedule;
        try {
            daySchedule = PrayerCore::PrayerEngine::schedule(*day, place, preferences);
        } catch (const std::exception&) {
            // A day without times adds no rows; the others still show.
            continue;
        }
        for (const PrayerCore::PrayerEvent& event : daySchedule.events) {
            // Sunrise is left out; only prayer starts are listed here.
            if (event.prayer == Prayer::sunrise) {
                continue;
            }
            // The test is strict before departure and inclusive after arrival. A prayer exactly at
            // the instant therefore lists after arrival, never before departure.
            if (isDeparture ? event.date < instant : event.date >= instant) {
                taken.push_back(event);
            }
        }
    }
    // Merged days are ordered by time; stable_sort keeps events with equal times in the order they
    // were collected.
    std::stable_sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
    // Keeps the two latest prayers before departure and the two earliest after arrival. With five
    // earlier events, departure erases the first three.
    if (taken.size() > 2) {
        if (isDeparture) {
            taken.erase(taken.begin(), taken.end() - 2);
        } else {
            taken.erase(taken.begin() + 2, taken.end());
        }
    }

    Section& section = schedule.section;
    // The header reads, for example, "Before departure · " followed by the airport's code.
    section.header->setText(qs(language.text(isDeparture ? "Before departure" : "After arrival") + " · " + airport.code));
    while (schedule.rows.size() < taken.size()) {
        Schedule::Row row;
        row.label = new QLabel(section.panel);
        row.value = new QLabel(section.panel);
        row.value->setObjectName("results.airportTime");
        // formRow makes the time label the prayer label's buddy and places it at the trailing
        // edge.
        row.row = formRow(section.panel, row.label, row.value);
        row.row->setObjectName("results.airportRow");
        section.rows->addWidget(row.row);
        // Rows added to a visible panel must be shown explicitly, as in fillSummary.
        row.row->show();
        schedule.rows.push_back(row);
    }
    while (schedule.rows.size() > taken.size()) {
        // Extra rows are deleted from the back; the remaining rows take the new texts below.
        delete schedule.rows.back().row;
        schedule.rows.pop_back();
    }
    for (std::size_t index = 0; index < taken.size(); ++index) {
        schedule.rows[index].label->setText(qs(PrayerCore::title(taken[index].prayer, language)));
        schedule.rows[index].value->setText(qs(PrayerCore::format(clock_, taken[index].date, plan, preferences, true)));
    }
    // A section without rows keeps its header alone.
    section.panel->setVisible(!taken.empty());
}

} // namespace Orvessa
