/*
 * Draws a card showing where one flight stands at the store's current time. The constructor builds
 * the labels once in a fixed column order. reload() then recomputes every text and visibility from
 * store_.now(), the language, and flight_'s plan. It runs at construction, after setFlight, and on
 * every AppStore::changed. The phase is chosen by comparing now with departure and arrival. Only
 * the airborne phase shows the next prayer (or a no-prayer line) and the Qibla bearing at the
 * estimated position, which is drawn as a rotated needle next to its number.
 */
#include "app/views/FlightStatusView.hpp"

#include "app/state/AppStore.hpp"

#include "Heliq/Qibla.hpp"
#include "PrayerCore/Engine/PrayerFormat.hpp"
#include "PrayerCore/Flight/FlightClock.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"
#include "platform/symbols/SystemSymbols.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>

namespace Orvessa {

namespace {

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

// Adds `points` to a point-sized font. A pixel-sized font gets the points converted at 4/3 pixels
// each, with a floor of 8: at 12 px, +4 gives 17 and -2 gives 10, since int() truncates -2.67 to
// -2. The weight is always overwritten, so the default Normal drops any bold in `base`.
QFont scaled(const QFont& base, qreal points, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    if (base.pointSizeF() > 0) {
        font.setPointSizeF(base.pointSizeF() + points);
    } else {
        font.setPixelSize(qMax(8, base.pixelSize() + int(points * 4 / 3)));
    }
    font.setWeight(weight);
    return font;
}

// Wrapping labels with no text interaction, so their text cannot be selected or clicked.
QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// A needle pointing up at rest, turned clockwise by `degrees` about its centre.
QPixmap needle(double degrees, const QColor& colour, qreal ratio)
{
    constexpr int side = 18;
    // The canvas is allocated in device pixels but painted in 18 logical units once the ratio is
    // set.
    QPixmap canvas(QSize(side, side) * ratio);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving to the centre, rotating, and moving back turns the symbol about its middle. With y
    // pointing down, a positive angle turns clockwise, so 90 points the needle right (east).
    painter.translate(side / 2.0, side / 2.0);
    painter.rotate(degrees);
    painter.translate(-side / 2.0, -side / 2.0);
    painter.drawPixmap(0, 0, platform::SystemSymbols::pixmap("location.north.fill", side, colour, ratio));
    return canvas;
}

} // namespace

FlightStatusView::FlightStatusView(AppStore& store, PrayerCore::FlightEstimate flight, QWidget* parent)
    : QWidget(parent), store_(store), flight_(std::move(flight))
{
    setObjectName("flightStatus");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    route_ = makeLabel(this, "flightStatus.route");
    route_->setFont(scaled(font(), 1, QFont::DemiBold));
    route_->setTextFormat(Qt::RichText);
    phase_ = makeLabel(this, "flightStatus.phase");
    phase_->setFont(scaled(font(), -1.5));
    phase_->setForegroundRole(QPalette::PlaceholderText);
    departure_ = makeLabel(this, "flightStatus.departure");
    noPrayer_ = makeLabel(this, "flightStatus.noPrayer");
    next_ = makeLabel(this, "flightStatus.next");
    next_->setFont(scaled(font(), 4, QFont::Bold));
    countdown_ = makeLabel(this, "flightStatus.countdown");
    // Also creates needle_ and qiblaText_, which reload() writes to, so it must run before the
    // first reload().
    qibla_ = qiblaRow(0);
    qiblaNote_ = makeLabel(this, "flightStatus.qiblaNote");
    qiblaNote_->setFont(scaled(font(), -2));
    qiblaNote_->setForegroundRole(QPalette::PlaceholderText);

    // The list order is the top-to-bottom order on the card. The casts give the initializer list
    // one element type.
    for (QWidget* item : {static_cast<QWidget*>(route_), static_cast<QWidget*>(phase_),
                          static_cast<QWidget*>(departure_), static_cast<QWidget*>(noPrayer_),
                          static_cast<QWidget*>(next_), static_cast<QWidget*>(countdown_), qibla_,
                          static_cast<QWidget*>(qiblaNote_)}) {
        column->addWidget(item);
    }
    // Keeps the lines packed at the top when the card is given more height than it needs.
    column->addStretch(1);

    connect(&store_, &AppStore::changed, this, &FlightStatusView::reload);
    reload();
}

void FlightStatusView::setFlight(PrayerCore::FlightEstimate flight)
{
    flight_ = std::move(flight);
    reload();
}

QWidget* FlightStatusView::qiblaRow(double bearing)
{
    auto* row = new QWidget(this);
    row->setObjectName("flightStatus.qibla");
    // Needle first, then the number, in every language: a bearing reads the same way round everywhere.
    row->setLayoutDirection(Qt::LeftToRight);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    needle_ = new QLabel(row);
    needle_->setObjectName("flightStatus.needle");
    qiblaText_ = new QLabel(row);
    qiblaText_->setObjectName("flightStatus.qiblaText");
    line->addWidget(needle_, 0, Qt::AlignVCenter);
    line->addWidget(qiblaText_, 1, Qt::AlignVCenter);
    // The bearing is kept on the needle label as a dynamic property, and reload() replaces it with
    // each new one.
    needle_->setProperty("bearing", bearing);
    return row;
}

void FlightStatusView::reload()
{
    const PrayerCore::AppPreferences& preferences = store_.preferences();
    const PrayerCore::AppLanguage& language = preferences.language;
    const Heliq::Date now = store_.now();
    const PrayerCore::FlightPlan& plan = flight_.plan;

    // route_ is rich text, so the glyph and the route name are HTML-escaped. The glyph is wrapped
    // in a span using the symbol font so it renders as the symbol.
    const QString plane = platform::SystemSymbols::glyphText("airplane").toHtmlEscaped();
    route_->setText(QString("<span style=\"font-family:'%1'\">%2</span> %3")
                        .arg(platform::SystemSymbols::font(12).family(), plane,
                             qs(plan.routeName()).toHtmlEscaped()));

    // At now == departure, `before` is false and the flight counts as airborne while now <
    // arrival. At now == arrival it has arrived.
    const bool before = now < plan.departure;
    const bool airborne = !before && now < plan.arrival;
    phase_->setText(qs(language.text(before     ? "Flight scheduled"
                                     : airborne ? "In flight · estimated"
                                                : "Arrived · airport times")));

    departure_->setVisible(before);
    // The departure time is formatted only while its line is visible.
    if (before) {
        departure_->setText(qs(PrayerCore::format(PrayerCore::FlightClock::departure, plan.departure, plan,
                                                  preferences, true)));
    }

    std::optional<PrayerCore::FlightPrayerEvent> next;
    // The next prayer is asked for only in the air. Before departure or after arrival `next` stays
    // empty, which hides both the prayer and the countdown.
    if (airborne) {
        next = flight_.nextPrayer(now);
    }
    noPrayer_->setVisible(airborne && !next);
    next_->setVisible(airborne && next);
    countdown_->setVisible(airborne && next);
    if (airborne && !next) {
        noPrayer_->setText(qs(language.text("No prayer starts before landing.")));
    }
    // `next` can be set only while airborne, so this test alone is enough.
    if (next) {
        next_->setText(qs(PrayerCore::title(next->prayer, language) + " · " +
                          PrayerCore::format(PrayerCore::FlightClock::utc, next->date, plan, preferences, false)));
        countdown_->setText(qs(PrayerCore::PrayerFormat::countdown(next->date, now, language)));
    }

    std::optional<double> bearing;
    if (airborne) {
        // A thrown exception or an invalid position leaves `bearing` empty, which hides both the
        // Qibla row and its note.
        try {
            const PrayerCore::Place position = PrayerCore::FlightPrayerEngine::position(now, plan);
            if (position.isValid()) {
                bearing = Heliq::Qibla(Heliq::Coordinates {position.latitude, position.longitude}).direction;
            }
        } catch (const std::exception&) {
            // Without a position the card simply leaves the Qibla out.
        }
    }
    qibla_->setVisible(bearing.has_value());
    qiblaNote_->setVisible(bearing.has_value());
    if (bearing) {
        needle_->setProperty("bearing", *bearing);
        // The needle is redrawn on each reload in the current text colour and device pixel ratio.
        needle_->setPixmap(needle(*bearing, palette().color(QPalette::WindowText), devicePixelRatioF()));
        char number[32];
        // One decimal place: a bearing of 292.46 shows as "Qibla 292.5°" in English.
        std::snprintf(number, sizeof number, "%.1f", *bearing);
        qiblaText_->setText(qs(language.text("Qibla") + " " + number + "°"));
        qiblaNote_->setText(qs(language.text("Clockwise from true north · north is up")));
    }
}

} // namespace Orvessa
