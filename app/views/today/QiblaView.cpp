/*
 * Shows the Qibla screen in one of three forms, chosen again on every store change. It shows a
 * flight card with a note while the store has an in-flight estimate, a scrolling bearing screen
 * with a compass dial when the effective place is valid, or the location prompt otherwise. refresh
 * picks the form and fills the texts, and setForm rebuilds the content widget only when the form
 * changes, clearing the old form's pointers first. CompassDial is a self-painted widget that draws
 * a fixed 300-unit diagram scaled to its width, with the needle turned by the bearing it is given.
 */
#include "app/views/today/QiblaView.hpp"

#include "app/state/AppStore.hpp"
#include "app/views/today/FlightStatusView.hpp"
#include "app/views/shell/LocationPrompt.hpp"
#include "app/views/style/FocusRing.hpp"
#include "app/views/style/NameLabel.hpp"
#include "app/views/style/ViewStyle.hpp"

#include "Heliq/Qibla.hpp"
#include "PrayerCore/Records/PlaceNames.hpp"
#include "platform/symbols/SystemSymbols.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Orvessa {

using ViewStyle::TextStyle;
using ViewStyle::Tone;

namespace {

// Labels on this screen are centred and wrap; the template lets NameLabel share the same set-up,
// given a constructor taking a font, a tone and a parent.
template <class Label = ToneLabel>
Label* label(QWidget* parent, const char* name, const QFont& font, Tone tone = Tone::primary)
{
    auto* result = new Label(font, tone, parent);
    result->setObjectName(QString::fromUtf8(name));
    result->setWordWrap(true);
    result->setAlignment(Qt::AlignCenter);
    return result;
}

} // namespace

QiblaView::CompassDial::CompassDial(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("compassDial"));
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed while the width follows the layout; paintEvent shrinks the drawing
    // through side() only when the width falls below 300.
    setFixedHeight(300);
}

void QiblaView::CompassDial::setBearing(double degrees)
{
    // The dial repaints only when the bearing actually changes.
    if (degrees != bearing_) {
        bearing_ = degrees;
        update();
    }
}

void QiblaView::CompassDial::setLetters(const QStringList& letters)
{
    // A list that does not hold exactly four entries is ignored, which lets paintEvent always read
    // indices 0 to 3.
    if (letters != letters_ && letters.size() == 4) {
        letters_ = letters;
        update();
    }
}

double QiblaView::CompassDial::side() const
{
    return std::min<double>(width(), 300);
}

void QiblaView::CompassDial::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Draw in a 300 square with its origin at the top left, scaled about its centre and centred here.
    const double s = side() / 300.0;
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(s, s);
    painter.translate(-150, -150);

    // The rings and the cross use the palette's window-text colour at low alpha rather than a Tone
    // colour.
    const QColor secondary = palette().color(QPalette::WindowText);
    auto pen = [&](double opacity, bool dashed = false) {
        QColor colour = secondary;
        colour.setAlphaF(static_cast<float>(opacity));
        QPen result(colour, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        result.setMiterLimit(10);
        if (dashed) {
            result.setDashPattern({4.0, 5.0});
        }
        return result;
    };
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen(0.18));
    // The half-unit inset keeps the whole 1-wide outer ring inside the 300 square.
    painter.drawEllipse(QRectF(0.5, 0.5, 299, 299));
    painter.setPen(pen(0.12));
    painter.drawEllipse(QRectF(35, 35, 230, 230));
    painter.setPen(pen(0.18, true));
    // The dashed cross runs from 36 to 264, just inside the inner ring, which has a radius of 115.
    painter.drawLine(QPointF(150, 36), QPointF(150, 264));
    painter.drawLine(QPointF(36, 150), QPointF(264, 150));

    // The cardinal letters, each centred on its point 132 from the centre.
    const QColor primary = ViewStyle::colour(Tone::primary, *this);
    const QColor quiet = ViewStyle::colour(Tone::secondary, *this);
    // The order N, S, E, W matches letters_; index 0, north, is drawn in the headline font and
    // primary colour, the others in body and secondary.
    const QPointF points[] = {{150, 18}, {150, 282}, {282, 150}, {18, 150}};
    for (int i = 0; i < 4; ++i) {
        painter.setFont(i == 0 ? ViewStyle::font(TextStyle::headline) : ViewStyle::font(TextStyle::body));
        painter.setPen(i == 0 ? primary : quiet);
        // Each letter is centred in a 60 by 30 box around its point.
        painter.drawText(QRectF(points[i].x() - 30, points[i].y() - 15, 60, 30), Qt::AlignCenter, letters_.at(i));
    }

    // The needle: the arrow symbol fitted into 32 by 90, its centre 42 above the centre, then the whole
    // turned clockwise by the bearing about the centre of the square.
    painter.save();
    painter.translate(150, 150);
    // With y growing downwards a positive rotation turns clockwise on screen, so the needle's turn
    // from the top matches a bearing measured clockwise from north.
    painter.rotate(bearing_);
    const QString glyph = platform::SystemSymbols::glyphText("location.north.fill");
    // After the move to the dial centre the frame spans x −16 to 16 and y −87 to 3, so the arrow's
    // tail just crosses the centre.
    const QRectF frame(-16, -42 - 45, 32, 90);
    // Without glyph text no needle is drawn; the centre dot below still is.
    if (!glyph.isEmpty()) {
        // The glyph is square; stretch it into the tall frame as a resizable image would be fitted.
        const QFont symbolFont = platform::SystemSymbols::font(32);
        QPainterPath shape;
        shape.addText(0, 0, symbolFont, glyph);
        // addText sets the baseline at y 0, so the glyph's real extent comes from the path's
        // bounds rather than from the font.
        const QRectF bounds = shape.boundingRect();
        if (bounds.width() > 0 && bounds.height() > 0) {
            // Uniform scale by the smaller ratio: a glyph 20 by 20 gets fit = min(32/20, 90/20) =
            // 1.6 and ends 32 by 32, centred in the frame.
            const double fit = std::min(frame.width() / bounds.width(), frame.height() / bounds.height());
            painter.translate(frame.center());
            painter.scale(fit, fit);
            // These transforms apply to the path from the last one up: the glyph's centre to the
            // origin, the scale, then onto the frame's centre.
            painter.translate(-bounds.center());
            painter.setPen(Qt::NoPen);
            painter.setBrush(ViewStyle::colour(Tone::tint, *this));
            painter.drawPath(shape);
        }
    }
    painter.restore();

    painter.setPen(Qt::NoPen);
    painter.setBrush(ViewStyle::colour(Tone::accent, *this));
    // The centre dot, radius 5, is drawn last so it sits over the needle.
    painter.drawEllipse(QRectF(145, 145, 10, 10));
}

QiblaView::QiblaView(AppStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    setObjectName(QStringLiteral("qiblaView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&store_, &AppStore::changed, this, &QiblaView::refresh);
    // Runs once here so the first form is built at construction, and again on every store change.
    refresh();
}

QString QiblaView::bearingText(double bearing)
{
    // Example: 292.46 gives "292.5°".
    return QString::asprintf("%.1f", bearing) + QChar(0x00B0);
}

long QiblaView::roundedDegrees(double bearing)
{
    // Used for the spoken bearing; for example 359.6 gives 360, not 0.
    return std::lround(bearing);
}

void QiblaView::refresh()
{
    const auto airborne = store_.inFlightEstimate();
    const auto place = store_.effectivePlace();
    // An in-flight estimate takes precedence over any place; a place has to exist and be valid for
    // the bearing form.
    const Form form = airborne ? Form::flight : (place && place->isValid()) ? Form::bearing : Form::prompt;
    setForm(form);
    const auto& language = store_.preferences().language;
    auto text = [&](const char* key) { return qs(language.text(key)); };
    if (form == Form::flight) {
        // The card was made by setForm when the form changed, or kept from earlier; setFlight
        // ignores an estimate equal to the one it holds.
        flightCard_->setFlight(*airborne);
        flightNote_->setTextIfChanged(
            text("Constant speed on a great-circle route, using the surface below the aircraft. Actual paths, "
                 "altitude and delays change the result. Qibla is measured from true north; this is not live "
                 "aircraft tracking."));
    } else if (form == Form::bearing) {
        // The scroll area takes the focus so that the keyboard can scroll the screen; it is heard as the screen.
        content_->setAccessibleName(text("Qibla"));
        // The bearing is recomputed from the place on every store change.
        const double bearing = Heliq::Qibla(Heliq::Coordinates {place->latitude, place->longitude}).direction;
        title_->setTextIfChanged(text("Toward the Kaaba"));
        placeName_->setTextIfChanged(qs(PrayerCore::PlaceNames::shown(*place, store_.preferences()).text()));
        dial_->setBearing(bearing);
        // The letters are passed in the N, S, E, W order setLetters expects.
        dial_->setLetters({text("N"), text("S"), text("E"), text("W")});
        // The spoken name uses the whole-degree rounding while the visible label keeps one
        // decimal.
        dial_->setAccessibleName(qs(language.text("Qibla: {degrees} degrees clockwise from true north",
                                                  {{"degrees", std::to_string(roundedDegrees(bearing))}})));
        bearing_->setTextIfChanged(bearingText(bearing));
        clockwise_->setTextIfChanged(text("Clockwise from true north"));
        note_->setTextIfChanged(text("North stays at the top. Align this diagram with true north using a known "
                                     "reference; it does not track your Mac’s orientation."));
    }
}

void QiblaView::setForm(Form form)
{
    // For the same form the widgets stay; refresh only refills their texts.
    if (form == form_) {
        return;
    }
    form_ = form;
    if (content_ != nullptr) {
        content_->hide();
        // The old content is hidden now and deleted once control returns to the event loop, so a
        // widget inside it can finish the call that led here.
        content_->deleteLater();
    }
    flightCard_ = nullptr;
    flightNote_ = nullptr;
    // The bearing screen's labels are not cleared here, but refresh touches them only in the
    // bearing form, which makes them anew in makeBearingScreen.
    dial_ = nullptr;
    switch (form) {
    // none is the starting form, so the first refresh always builds content.
    case Form::none: content_ = nullptr; return;
    case Form::flight: {
        content_ = new QWidget(this);
        auto* column = new QVBoxLayout(content_);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(16);
        column->addStretch(1);
        // The card starts from the current estimate; the refresh that follows passes the same
        // estimate to setFlight, which ignores it.
        flightCard_ = new FlightStatusView(store_, *store_.inFlightEstimate(), content_);
        column->addWidget(flightCard_);
        flightNote_ = new ToneLabel(TextStyle::caption, Tone::secondary, content_);
        flightNote_->setObjectName(QStringLiteral("qiblaFlightNote"));
        flightNote_->setWordWrap(true);
        column->addWidget(flightNote_);
        column->addStretch(1);
        break;
    }
    case Form::bearing: content_ = makeBearingScreen(); break;
    // The prompt is a direct child of this view, while the bearing screen arrives wrapped in its
    // own scroll area.
    case Form::prompt: content_ = new LocationPrompt(store_, this); break;
    }
    // The layout held only the old content, which is gone, so the new content becomes its single
    // item.
    layout()->addWidget(content_);
}

QWidget* QiblaView::makeBearingScreen()
{
    // The screen has no parent until setWidget hands it to the scroll area below.
    auto* screen = new QWidget;
    screen->setObjectName(QStringLiteral("qiblaBearingScreen"));
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(24);
    column->addStretch(1);
    QFont large = ViewStyle::font(TextStyle::largeTitle);
    large.setWeight(QFont::Bold);
    title_ = label(screen, "qiblaTitle", large);
    column->addWidget(title_);
    placeName_ = label<NameLabel>(screen, "qiblaPlace", ViewStyle::font(TextStyle::body), Tone::secondary);
    column->addWidget(placeName_);
    dial_ = new CompassDial(screen);
    column->addWidget(dial_);
    bearing_ = label(screen, "qiblaBearing", ViewStyle::fontOfSize(44, QFont::Medium));
    column->addWidget(bearing_);
    clockwise_ = label(screen, "qiblaClockwise", ViewStyle::font(TextStyle::body), Tone::secondary);
    column->addWidget(clockwise_);
    note_ = label(screen, "qiblaNote", ViewStyle::font(TextStyle::callout), Tone::secondary);
    column->addLayout(ViewStyle::centred(note_, 430));
    column->addStretch(1);
    // In a short window the screen scrolls rather than squeezing its texts.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("qiblaScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Resizable with no horizontal bar: the screen takes the viewport's width and scrolls only
    // vertically, and a narrow width shrinks the dial instead.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setBackgroundRole(QPalette::Window);
    FocusRing::attach(*scroll);
    scroll->setWidget(screen);
    return scroll;
}

} // namespace Orvessa
