/*
 * Shows one flight estimate as a column of labels whose texts and visibility follow the store's
 * current time. The constructor builds every widget once, connects refresh to the store's changed
 * signal and runs it. refresh compares the store's now with the plan's departure and arrival to
 * choose a phase. It then shows the departure before boarding, the next prayer and its countdown
 * (or a no-prayer line) while airborne, and the Qibla bearing at the estimated aircraft position
 * when one can be found. setFlight runs refresh only for an estimate that differs from the current
 * one.
 */
#include "app/views/today/FlightStatusView.hpp"

#include "app/state/AppStore.hpp"
#include "app/views/style/SymbolView.hpp"
#include "app/views/style/ViewStyle.hpp"

#include "Heliq/Qibla.hpp"
#include "PrayerCore/Engine/PrayerFormat.hpp"
#include "PrayerCore/Flight/FlightClock.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Orvessa {

using ViewStyle::TextStyle;
using ViewStyle::Tone;

namespace {

// Shared factory for the card's labels: wrapped, named for lookup, primary tone unless given;
// callers switch wrapping off where one line is wanted.
ToneLabel* label(QWidget* parent, const char* name, TextStyle style, Tone tone = Tone::primary)
{
    auto* result = new ToneLabel(style, tone, parent);
    result->setObjectName(QString::fromUtf8(name));
    result->setWordWrap(true);
    return result;
}

} // namespace

FlightStatusView::FlightStatusView(AppStore& store, PrayerCore::FlightEstimate flight, QWidget* parent)
    : QWidget(parent), store_(store), flight_(std::move(flight))
{
    setObjectName(QStringLiteral("flightStatus"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* routeRow = new QHBoxLayout;
    routeRow->setSpacing(6);
    const QFont headline = ViewStyle::font(TextStyle::headline);
    // The symbol is the headline's pixel size plus 2, so it stays in proportion with the route
    // text beside it.
    auto* airplane = new SymbolView("airplane", QFontInfo(headline).pixelSize() + 2, Tone::primary, this);
    airplane->setObjectName(QStringLiteral("flightSymbol"));
    route_ = label(this, "flightRoute", TextStyle::headline);
    route_->setWordWrap(false);
    routeRow->addWidget(airplane);
    routeRow->addWidget(route_, 1);
    column->addLayout(routeRow);

    phase_ = label(this, "flightPhase", TextStyle::caption, Tone::secondary);
    column->addWidget(phase_);
    departure_ = label(this, "flightDeparture", TextStyle::body);
    column->addWidget(departure_);
    noPrayer_ = label(this, "flightNoPrayer", TextStyle::body);
    column->addWidget(noPrayer_);
    QFont title3 = ViewStyle::font(TextStyle::title3);
    title3.setWeight(QFont::Bold);
    // The next prayer uses a bold copy of the title3 font, so it is built here directly rather
    // than through label(), which takes only a TextStyle.
    nextPrayer_ = new ToneLabel(title3, Tone::primary, this);
    nextPrayer_->setObjectName(QStringLiteral("flightNextPrayer"));
    nextPrayer_->setWordWrap(true);
    column->addWidget(nextPrayer_);
    countdown_ = label(this, "flightCountdown", TextStyle::body);
    column->addWidget(countdown_);
    // qiblaRow() also sets qiblaRow_, needle_ and qiblaText_, so it has to run before the refresh
    // at the end of the constructor.
    column->addWidget(qiblaRow());
    qiblaNote_ = label(this, "flightQiblaNote", TextStyle::caption2, Tone::secondary);
    column->addWidget(qiblaNote_);

    connect(&store_, &AppStore::changed, this, &FlightStatusView::refresh);
    refresh();
}

QWidget* FlightStatusView::qiblaRow()
{
    qiblaRow_ = new QWidget(this);
    qiblaRow_->setObjectName(QStringLiteral("flightQiblaRow"));
    // The needle comes first and the text after it in every language.
    qiblaRow_->setLayoutDirection(Qt::LeftToRight);
    auto* row = new QHBoxLayout(qiblaRow_);
    row->setContentsMargins(0, 0, 0, 0);
    const QFont body = ViewStyle::font(TextStyle::body);
    // The needle is the north arrow; refresh rotates it by the bearing, so at 0 it points up,
    // matching the note that north is up.
    needle_ = new SymbolView("location.north.fill", QFontInfo(body).pixelSize() + 4, Tone::primary, qiblaRow_);
    needle_->setObjectName(QStringLiteral("flightQiblaNeedle"));
    qiblaText_ = label(qiblaRow_, "flightQiblaText", TextStyle::body);
    qiblaText_->setWordWrap(false);
    row->addWidget(needle_, 0, Qt::AlignVCenter);
    row->addWidget(qiblaText_, 0, Qt::AlignVCenter);
    // The trailing stretch keeps the needle and its text together at the left instead of spreading
    // them across the row.
    row->addStretch(1);
    return qiblaRow_;
}

void FlightStatusView::setFlight(PrayerCore::FlightEstimate flight)
{
    // An equal estimate is ignored, so repeated calls with the same flight cause no refresh.
    if (!(flight == flight_)) {
        flight_ = std::move(flight);
        refresh();
    }
}

QString FlightStatusView::qiblaText(double bearing, const PrayerCore::AppLanguage& language)
{
    // Example: a bearing of 292.46 gives "Qibla 292.5°", with the translated word in place of
    // "Qibla".
    return qs(language.text("Qibla")) + QLatin1Char(' ') + QString::asprintf("%.1f", bearing) + QChar(0x00B0);
}

void FlightStatusView::refresh()
{
    const auto& language = store_.preferences().language;
    const auto& preferences = store_.preferences();
    const Heliq::Date now = store_.now();
    const auto& plan = flight_.plan;

    route_->setTextIfChanged(qs(plan.routeName()));
    // Phases by time: before departure is scheduled; from departure up to but not including
    // arrival is in flight; from arrival on is arrived. Example: departure 10:00, arrival 14:00
    // and now 14:00 give arrived.
    const bool before = now < plan.departure;
    const bool inFlight = !before && now < plan.arrival;
    phase_->setTextIfChanged(qs(language.text(before     ? "Flight scheduled"
                                              : inFlight ? "In flight · estimated"
                                                         : "Arrived · airport times")));

    departure_->setVisible(before);
    // The departure line is filled only while it is visible, before departure.
    if (before) {
        departure_->setTextIfChanged(qs(format(PrayerCore::FlightClock::departure, plan.departure, plan, preferences, true)));
    }

    // The next prayer is looked up only in flight; in the other phases next stays empty, which
    // hides the prayer, the countdown and the no-prayer line alike.
    const auto next = inFlight ? flight_.nextPrayer(now) : std::nullopt;
    // In flight exactly one of two things shows: the no-prayer line when no prayer starts before
    // landing, or the prayer with its countdown.
    noPrayer_->setVisible(inFlight && !next);
    nextPrayer_->setVisible(next.has_value());
    countdown_->setVisible(next.has_value());
    if (inFlight && !next) {
        noPrayer_->setTextIfChanged(qs(language.text("No prayer starts before landing.")));
    }
    if (next) {
        nextPrayer_->setTextIfChanged(
            qs(PrayerCore::title(next->prayer, language) + " · "
               + format(PrayerCore::FlightClock::utc, next->date, plan, preferences, false)));
        countdown_->setTextIfChanged(qs(PrayerCore::PrayerFormat::countdown(next->date, now, language)));
    }

    std::optional<double> bearing;
    if (inFlight) {
        try {
            // position may throw; any std::exception leaves bearing empty, which hides the Qibla
            // row and its note just as an invalid position does.
            const PrayerCore::Place position = PrayerCore::FlightPrayerEngine::position(now, plan);
            if (position.isValid()) {
                bearing = Heliq::Qibla(Heliq::Coordinates {position.latitude, position.longitude}).direction;
            }
        } catch (const std::exception&) {
            // Without a position the card simply leaves the Qibla out.
        }
    }
    // The Qibla appears only in flight and only with a valid position; before departure and after
    // arrival both lines are hidden.
    qiblaRow_->setVisible(bearing.has_value());
    qiblaNote_->setVisible(bearing.has_value());
    if (bearing) {
        // The needle turns by the bearing in degrees, the same value the text shows with one
        // decimal.
        needle_->setRotation(*bearing);
        qiblaText_->setTextIfChanged(qiblaText(*bearing, language));
        qiblaNote_->setTextIfChanged(qs(language.text("Clockwise from true north · north is up")));
    }
}

} // namespace Orvessa
