// The flight planner's results: the route with its prayer starts and the save buttons, the chart of the
// sun along the route, and the prayer starts at the two airports around departure and arrival.
#include "app/views/planner/FlightPlannerView.hpp"
#include "app/views/style/ViewStyle.hpp"

#include "app/state/AppStore.hpp"
#include "app/views/planner/FlightPlannerForm.hpp"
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
    static constexpr double steps[] = {
        60,        120,       300,       600,       900,       1200,      1800,      3600,      2 * 3600,
        3 * 3600,  4 * 3600,  6 * 3600,  8 * 3600,  12 * 3600, 86400,     2 * 86400, 7 * 86400,
    };
    std::vector<double> marks;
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
    for (double mark = std::ceil(start / chosen) * chosen; mark <= end; mark += chosen) {
        marks.push_back(mark);
    }
    return marks;
}

} // namespace

QWidget* FlightPlannerView::buildResults(const FlightEstimate& estimate)
{
    auto* group = new QWidget;
    group->setObjectName("flightPlanner.results");
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    const PrayerCore::AppLanguage& language = store_.preferences().language;

    Section route = makeSection(group, "results.route");
    route.header->setText(qs(estimate.plan.routeName()));
    route.rows->addWidget(sectionResults(estimate, route.panel));
    column->addWidget(route.widget);

    Section sun = makeSection(group, "results.sun");
    sun.header->setText(qs(language.text("Sun along the route")));
    sun.rows->addWidget(routeChart(estimate, sun.panel));
    column->addWidget(sun.widget);

    column->addWidget(airportDaySchedules(estimate, true, group));
    column->addWidget(airportDaySchedules(estimate, false, group));
    return group;
}

QWidget* FlightPlannerView::sectionResults(const FlightEstimate& estimate, QWidget* parent)
{
    const PrayerCore::AppPreferences& preferences = store_.preferences();
    const PrayerCore::AppLanguage& language = preferences.language;
    const PrayerCore::FlightPlan& plan = estimate.plan;

    auto* content = new QWidget(parent);
    content->setObjectName("results.summary");
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);

    // std::round takes halves away from zero.
    auto* distance = new QLabel(qs(language.text(
                                    "Estimated route · {distance} km",
                                    {{"distance", language.number(std::int64_t(std::round(estimate.distanceKM)))}})),
                                content);
    distance->setObjectName("results.distance");
    distance->setWordWrap(true);
    rows->addWidget(distance);

    QLabel* duration = caption(content, "results.duration");
    duration->setText(qs(PrayerCore::PrayerFormat::countdown(plan.arrival, plan.departure, language)));
    rows->addWidget(duration);

    auto* clockLabel = new QLabel(qs(language.text("Display times in")), content);
    auto* clock = new QComboBox(content);
    clock->setObjectName("results.clock");
    const auto& clocks = PrayerCore::allCases<FlightClock>();
    for (FlightClock choice : clocks) {
        clock->addItem(qs(language.text(PrayerCore::rawValue(choice))));
    }
    clock->setCurrentIndex(int(std::find(clocks.begin(), clocks.end(), clock_) - clocks.begin()));
    connect(clock, &QComboBox::currentIndexChanged, this, [this](int index) {
        const auto& cases = PrayerCore::allCases<FlightClock>();
        if (index >= 0 && std::size_t(index) < cases.size() && cases[std::size_t(index)] != clock_) {
            clock_ = cases[std::size_t(index)];
            updateResults();
        }
    });
    rows->addWidget(formRow(content, clockLabel, clock));

    QFont medium = content->font();
    medium.setWeight(QFont::Medium);
    for (const PrayerCore::FlightPrayerEvent& event : estimate.events) {
        auto* row = new QWidget(content);
        row->setObjectName("results.event");
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);

        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        auto* name = new QLabel(qs(PrayerCore::title(event.prayer, language)), row);
        name->setObjectName("results.eventName");
        name->setFont(medium);
        top->addWidget(name);
        QString sunNote;
        if (event.prayer == Prayer::sunrise) {
            QLabel* note = caption(row, "results.eventSunNote");
            note->setWordWrap(false);
            note->setText(qs(language.text("Sun event")));
            sunNote = note->text();
            top->addWidget(note);
        }
        top->addStretch(1);
        auto* time = new QLabel(qs(PrayerCore::format(clock_, event.date, plan, preferences, true)), row);
        time->setObjectName("results.eventTime");
        top->addWidget(time);
        lines->addLayout(top);

        char numbers[96];
        std::snprintf(numbers, sizeof numbers, "%.1f° · %.2f, %.2f", event.qiblaBearing, event.latitude,
                      event.longitude);
        QLabel* qibla = caption(row, "results.eventQibla");
        qibla->setText(qs(language.text("Qibla") + " " + numbers));
        // The needle's numbers read left to right in every language.
        qibla->setLayoutDirection(Qt::LeftToRight);
        lines->addWidget(qibla);

        // Read out as one element.
        QStringList spoken {name->text()};
        if (!sunNote.isEmpty()) {
            spoken << sunNote;
        }
        spoken << time->text() << qibla->text();
        row->setAccessibleName(spoken.join(", "));
        rows->addWidget(row);
    }

    const bool onlySunEvents = std::none_of(estimate.events.begin(), estimate.events.end(),
                                            [](const auto& event) { return event.prayer != Prayer::sunrise; });
    if (onlySunEvents) {
        auto* none = new QLabel(qs(language.text("No prayer starts during this flight.")), content);
        none->setObjectName("results.noPrayer");
        none->setWordWrap(true);
        rows->addWidget(none);
    }

    // Button texts mark shortcuts with '&'; the ampersand of "Save & end flight mode" is text.
    auto* save = new QPushButton(
        ViewStyle::literal(qs(language.text(store_.activeFlight() ? "Save & end flight mode" : "Save flight"))), content);
    save->setObjectName("results.save");
    auto* activate = new QPushButton(ViewStyle::literal(qs(language.text("Activate flight mode"))), content);
    activate->setObjectName("flight.activate");
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(save);
    buttons->addWidget(activate);
    buttons->addStretch(1);
    rows->addLayout(buttons);
    const PrayerCore::FlightPlan savedPlan = plan;
    connect(save, &QPushButton::clicked, this, [this, savedPlan] { store_.saveFlight(savedPlan, false); });
    connect(activate, &QPushButton::clicked, this, [this, savedPlan] { store_.saveFlight(savedPlan, true); });

    QLabel* note = caption(content, "results.flightModeNote");
    note->setText(qs(language.text("Flight mode switches reminders and widgets at departure, then uses the arrival "
                                   "airport after landing. Reminder and sound settings still apply.")));
    rows->addWidget(note);
    return content;
}

QWidget* FlightPlannerView::routeChart(const FlightEstimate& estimate, QWidget* parent)
{
    const PrayerCore::AppPreferences& preferences = store_.preferences();
    const PrayerCore::AppLanguage& language = preferences.language;
    const QPalette colours = palette();
    const QColor text = colours.color(QPalette::WindowText);
    QColor secondary = text;
    secondary.setAlphaF(0.55f);
    QColor grid = text;
    grid.setAlphaF(0.12f);

    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    // Room at the trailing end for half a time label: a mark can sit right at the arrival.
    const int halfLabel = QFontMetrics(captionFont(font())).horizontalAdvance(QStringLiteral("00:00 GMT+10")) / 2;
    chart->setMargins(QMargins(0, 4, halfLabel, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);

    auto* altitude = new QLineSeries(chart);
    altitude->setName(qs(language.text("Solar altitude")));
    double low = horizonAltitude;
    double high = horizonAltitude;
    for (const PrayerCore::FlightRoutePoint& point : estimate.route) {
        altitude->append(point.date.secondsSince1970(), point.solarAltitude);
        low = std::min(low, point.solarAltitude);
        high = std::max(high, point.solarAltitude);
    }
    altitude->setPen(QPen(Theme::tint(), 2));

    const double start = estimate.plan.departure.secondsSince1970();
    const double end = std::max(estimate.plan.arrival.secondsSince1970(), start + 1);
    auto* horizon = new QLineSeries(chart);
    horizon->setName(qs(language.text("Horizon")));
    horizon->append(start, horizonAltitude);
    horizon->append(end, horizonAltitude);
    QPen dashed(secondary, 1);
    dashed.setDashPattern({4, 4});
    horizon->setPen(dashed);

    chart->addSeries(horizon);
    chart->addSeries(altitude);

    auto* timeAxis = new QCategoryAxis(chart);
    timeAxis->setObjectName("results.chartTimeAxis");
    timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    timeAxis->setRange(start, end);
    timeAxis->setStartValue(start);
    // Category labels must differ; a mark a whole day after another gets an invisible space to stay apart.
    QStringList used;
    for (double mark : timeMarks(start, end)) {
        QString label = qs(PrayerCore::format(clock_, Heliq::Date::since1970(mark), estimate.plan, preferences, false));
        while (used.contains(label)) {
            label += QChar(0x200B);
        }
        used << label;
        timeAxis->append(label, mark);
    }
    auto* altitudeAxis = new QValueAxis(chart);
    altitudeAxis->setObjectName("results.chartAltitudeAxis");
    altitudeAxis->setTitleText(qs(language.text("Solar altitude")));
    // Marks on round angles, at most five of them in the chart's small height.
    double interval = 90;
    for (double candidate : {5.0, 10.0, 15.0, 30.0, 45.0, 90.0}) {
        if ((std::ceil(high / candidate) - std::floor(low / candidate)) <= 4) {
            interval = candidate;
            break;
        }
    }
    altitudeAxis->setRange(std::floor(low / interval) * interval, std::ceil(high / interval) * interval);
    altitudeAxis->setTickType(QValueAxis::TicksDynamic);
    altitudeAxis->setTickAnchor(0);
    altitudeAxis->setTickInterval(interval);
    altitudeAxis->setLabelFormat("%.0f");

    QFont small = captionFont(font());
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(timeAxis), static_cast<QAbstractAxis*>(altitudeAxis)}) {
        axis->setLabelsColor(secondary);
        axis->setLabelsFont(small);
        axis->setTitleBrush(secondary);
        axis->setTitleFont(small);
        axis->setGridLineColor(grid);
        axis->setLinePenColor(grid);
        axis->setGridLineVisible(true);
    }
    chart->addAxis(timeAxis, Qt::AlignBottom);
    chart->addAxis(altitudeAxis, Qt::AlignLeft);
    for (QLineSeries* series : {horizon, altitude}) {
        series->attachAxis(timeAxis);
        series->attachAxis(altitudeAxis);
    }

    auto* view = new QChartView(chart, parent);
    view->setObjectName("results.chart");
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(Qt::NoBrush);
    view->setStyleSheet("background: transparent");
    view->setFixedHeight(150);
    // Nothing in the chart answers the keyboard; screen readers reach it through its name.
    view->setFocusPolicy(Qt::NoFocus);
    view->setMinimumWidth(200);
    view->setAccessibleName(qs(language.text("Sun along the route")));
    return view;
}

QWidget* FlightPlannerView::airportDaySchedules(const FlightEstimate& estimate, bool isDeparture, QWidget* parent)
{
    const PrayerCore::FlightPlan& plan = estimate.plan;
    const PrayerCore::FlightAirport& airport = isDeparture ? plan.departureAirport : plan.arrivalAirport;
    const Heliq::Date instant = isDeparture ? plan.departure : plan.arrival;
    const PrayerCore::AppPreferences preferences = plan.calculationPreferences(store_.preferences());
    const PrayerCore::AppLanguage& language = preferences.language;
    const PrayerCore::Place place = airport.place();
    const platform::Calendar calendar = PrayerCore::PrayerEngine::calendar(place);

    std::vector<PrayerCore::PrayerEvent> taken;
    for (std::int64_t offset : {-1, 0, 1, 2}) {
        const std::optional<Heliq::Date> day = calendar.addingDays(offset, instant);
        if (!day) {
            continue;
        }
        PrayerCore::DailySchedule schedule;
        try {
            schedule = PrayerCore::PrayerEngine::schedule(*day, place, preferences);
        } catch (const std::exception&) {
            // A day without times adds no rows; the others still show.
            continue;
        }
        for (const PrayerCore::PrayerEvent& event : schedule.events) {
            if (event.prayer == Prayer::sunrise) {
                continue;
            }
            if (isDeparture ? event.date < instant : event.date >= instant) {
                taken.push_back(event);
            }
        }
    }
    std::stable_sort(taken.begin(), taken.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
    if (taken.size() > 2) {
        if (isDeparture) {
            taken.erase(taken.begin(), taken.end() - 2);
        } else {
            taken.erase(taken.begin() + 2, taken.end());
        }
    }

    const char* name = isDeparture ? "results.beforeDeparture" : "results.afterArrival";
    Section section = makeSection(parent, name);
    section.header->setText(qs(language.text(isDeparture ? "Before departure" : "After arrival") + " · " + airport.code));
    for (const PrayerCore::PrayerEvent& event : taken) {
        auto* label = new QLabel(qs(PrayerCore::title(event.prayer, language)), section.panel);
        auto* value = new QLabel(qs(PrayerCore::format(clock_, event.date, plan, preferences, true)), section.panel);
        value->setObjectName("results.airportTime");
        QWidget* row = formRow(section.panel, label, value);
        row->setObjectName("results.airportRow");
        section.rows->addWidget(row);
    }
    // A section without rows keeps its header alone.
    section.panel->setVisible(!taken.empty());
    return section.widget;
}

} // namespace Orvessa
