/*
 * Builds and keeps current the tray panel: a header with the mark and the place name, a body slot
 * whose content is swapped between a flight card, a day block and a one-line hint, and the Open
 * App and Quit buttons. Each store change runs refresh, which picks the form; setForm rebuilds the
 * body only when the form differs, and refreshDay then fills the day block, rebuilding its time
 * rows only when the list of prayers changes. NextPrayerLine draws the next prayer itself so it
 * can shrink and cut its texts to the panel's width. spokenName reads the same store state to
 * build the screen reader's sentence.
 */
#include "app/views/shell/MenuView.hpp"

#include "app/state/AppStore.hpp"
#include "app/views/today/FlightStatusView.hpp"
#include "app/views/today/KaabaIcon.hpp"
#include "app/views/style/NameLabel.hpp"
#include "app/views/style/ScreenReader.hpp"
#include "app/views/style/SymbolView.hpp"
#include "app/views/style/ViewStyle.hpp"

#include "Heliq/Qibla.hpp"
#include "PrayerCore/Engine/PrayerFormat.hpp"
#include "PrayerCore/Flight/FlightClock.hpp"
#include "PrayerCore/Records/PlaceNames.hpp"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Orvessa {

using ViewStyle::TextStyle;
using ViewStyle::Tone;

namespace {

// Makes a label of the given type (ToneLabel unless told otherwise, NameLabel for the header) as a
// child of parent, with its object name taken from UTF-8 and word wrap set as asked; the type must
// take (font, tone, parent) and have setWordWrap.
template <class Label = ToneLabel>
Label* label(QWidget* parent, const char* name, const QFont& font, Tone tone = Tone::primary, bool wrap = false)
{
    auto* result = new Label(font, tone, parent);
    result->setObjectName(QString::fromUtf8(name));
    result->setWordWrap(wrap);
    return result;
}

// The panel header's mark: the tray icon's image, in the panel's text colour.
class KaabaMark final : public QWidget {
public:
    explicit KaabaMark(QWidget* parent) : QWidget(parent) { setFixedSize(kaabaMenuIconSize, kaabaMenuIconSize); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is read from the palette at every paint, so a palette change shows at the
        // next repaint without other work.
        drawKaabaMenuIcon(&painter, QRectF(rect()), palette().color(QPalette::WindowText));
    }
};

// The next prayer on one line: the title (semibold), its time, and the countdown in parentheses (smaller,
// secondary), all at the leading edge. When the line is too long for the panel the three texts shrink
// together down to 0.85 of their size; beyond that the countdown, then the title, is cut with an ellipsis.
class NextPrayerLine final : public QWidget {
public:
    explicit NextPrayerLine(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("nextPrayerLine"));
        // Ignored horizontally, so the layout may give the line less than its sizeHint; that
        // narrower width is what layoutAt shrinks and cuts the texts to fit.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    void setParts(const QString& title, const QString& time, const QString& countdown)
    {
        // Unchanged texts return at once, so a refresh that repeats the same line causes no
        // relayout, repaint or property change.
        if (title == title_ && time == time_ && countdown == countdown_) {
            return;
        }
        title_ = title;
        time_ = time;
        countdown_ = countdown;
        setProperty("title", title_);
        setProperty("time", time_);
        setProperty("countdown", countdown_);
        setAccessibleName(title_ + QLatin1Char(' ') + time_ + QLatin1Char(' ') + countdown_);
        // The size hint depends on the texts, so the layout must ask again; publishFit then
        // records how the new texts fit the current width.
        updateGeometry();
        publishFit();
        update();
    }

    // The scale the texts are drawn at in the current width (1 when they fit, never below 0.85).
    double scale() const { return layoutAt(width()).scale; }
    // Whether any text had to be cut.
    bool truncated() const { return layoutAt(width()).truncated; }

    QSize sizeHint() const override
    {
        // Measured at full scale: the width is the natural width plus 1 to cover the part the int
        // cast drops, and the height is the tallest of the three fonts rounded up.
        const Fonts fonts = fontsAt(1.0);
        const double h = std::max({QFontMetricsF(fonts.title).height(), QFontMetricsF(fonts.time).height(),
                                   QFontMetricsF(fonts.countdown).height()});
        return QSize(static_cast<int>(naturalWidth(fonts)) + 1, static_cast<int>(std::ceil(h)));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The fit depends only on width and texts, so a resize is the other moment it can change.
        publishFit();
    }

    void paintEvent(QPaintEvent*) override
    {
        const Layout l = layoutAt(width());
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Right to left, each box is measured from the right edge: with width 296, x 0 and w 80
        // the first box starts at 216.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        double x = 0;
        // An empty or zero-width text is skipped without moving x, so a countdown cut away
        // entirely leaves no gap after the time.
        auto draw = [&](const QString& text, const QFont& font, const QColor& colour, double w) {
            if (text.isEmpty() || w <= 0) {
                return;
            }
            painter.setFont(font);
            painter.setPen(colour);
            const QRectF box(rtl ? width() - x - w : x, 0, w, height());
            painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
            x += w + spacing;
        };
        draw(l.title, l.fonts.title, ViewStyle::colour(Tone::primary, *this), l.titleWidth);
        draw(time_, l.fonts.time, ViewStyle::colour(Tone::primary, *this), l.timeWidth);
        draw(l.countdown, l.fonts.countdown, ViewStyle::colour(Tone::secondary, *this), l.countdownWidth);
    }

private:
    static constexpr double spacing = 6;

    // How the texts fit the current width, for the accessibility tree and for tests.
    void publishFit()
    {
        const Layout l = layoutAt(width());
        setProperty("fitScale", l.scale);
        setProperty("truncated", l.truncated);
    }

    struct Fonts {
        QFont title, time, countdown;
    };
    struct Layout {
        Fonts fonts;
        double scale = 1;
        bool truncated = false;
        QString title, countdown;
        double titleWidth = 0, timeWidth = 0, countdownWidth = 0;
    };

    Fonts fontsAt(double scale) const
    {
        Fonts fonts {ViewStyle::font(TextStyle::callout), ViewStyle::font(TextStyle::callout),
                     ViewStyle::font(TextStyle::caption)};
        fonts.title.setWeight(QFont::DemiBold);
        for (QFont* font : {&fonts.title, &fonts.time, &fonts.countdown}) {
            // Every font, title included, is scaled by the same factor; the semibold weight is
            // kept.
            font->setPointSizeF(font->pointSizeF() * scale);
        }
        return fonts;
    }

    double naturalWidth(const Fonts& fonts) const
    {
        // The two gaps between texts are added at full size; they do not shrink with the scale.
        return QFontMetricsF(fonts.title).horizontalAdvance(title_) + spacing
            + QFontMetricsF(fonts.time).horizontalAdvance(time_) + spacing
            + QFontMetricsF(fonts.countdown).horizontalAdvance(countdown_);
    }

    Layout layoutAt(int available) const
    {
        Layout l;
        const double natural = naturalWidth(fontsAt(1.0));
        // First guess is the plain ratio, floored at 0.85: available 296 for natural 340 gives
        // 0.87; for natural 400 it gives 0.74, raised to 0.85.
        l.scale = natural <= available ? 1.0 : std::max(0.85, available / natural);
        l.fonts = fontsAt(l.scale);
        // Shrinking by point size is not exactly proportional; step down until it fits or the floor is reached.
        while (l.scale > 0.85 && naturalWidth(l.fonts) > available) {
            l.scale = std::max(0.85, l.scale - 0.01);
            l.fonts = fontsAt(l.scale);
        }
        const QFontMetricsF titleMetrics(l.fonts.title), timeMetrics(l.fonts.time), countdownMetrics(l.fonts.countdown);
        l.title = title_;
        l.countdown = countdown_;
        l.titleWidth = titleMetrics.horizontalAdvance(title_);
        l.timeWidth = timeMetrics.horizontalAdvance(time_);
        l.countdownWidth = countdownMetrics.horizontalAdvance(countdown_);
        // Room left for the countdown after the title, the time and both gaps at the chosen scale;
        // the time itself is never cut.
        const double room = available - l.titleWidth - l.timeWidth - 2 * spacing;
        if (room < l.countdownWidth) {
            l.truncated = true;
            // elidedText may return an empty string when the room is too small even for the
            // ellipsis; that empty result is what passes the cut on to the title.
            l.countdown = countdownMetrics.elidedText(countdown_, Qt::ElideRight, std::max(0.0, room));
            l.countdownWidth = l.countdown.isEmpty() ? 0 : countdownMetrics.horizontalAdvance(l.countdown);
            if (l.countdown.isEmpty()) {
                // With no countdown only one gap remains, the one between title and time.
                const double titleRoom = available - l.timeWidth - spacing;
                l.title = titleMetrics.elidedText(title_, Qt::ElideRight, std::max(0.0, titleRoom));
                l.titleWidth = titleMetrics.horizontalAdvance(l.title);
            }
        }
        return l;
    }

    QString title_, time_, countdown_;
};

} // namespace

MenuView::MenuView(AppStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    setObjectName(QStringLiteral("menuView"));
    // Fixed at panelWidth, so the next-prayer line and any wrapped label get their width from
    // here.
    setFixedWidth(panelWidth);
    setFont(ViewStyle::font(TextStyle::callout));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    headerIcon_ = new KaabaMark(this);
    headerIcon_->setObjectName(QStringLiteral("menuIcon"));
    // One line beside the mark: a long name ends at a word.
    headerName_ = label<NameLabel>(this, "menuPlace", ViewStyle::font(TextStyle::headline));
    header->addWidget(headerIcon_, 0, Qt::AlignVCenter);
    header->addWidget(headerName_, 1, Qt::AlignVCenter);
    column->addLayout(header);

    // The body changes with the form, long after the buttons are made. It lives in a slot made here, between
    // the header and the buttons, so that a screen reader meets it in that order whatever it becomes.
    bodySlot_ = new QWidget(this);
    bodySlot_->setObjectName(QStringLiteral("menuBody"));
    bodyLayout_ = new QVBoxLayout(bodySlot_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bodySlot_);

    column->addWidget(ViewStyle::divider(this));
    auto* buttons = new QHBoxLayout;
    // Both buttons get their text in refresh, so they follow the language chosen.
    openApp_ = new QPushButton(this);
    openApp_->setObjectName(QStringLiteral("openApp"));
    quit_ = new QPushButton(this);
    quit_->setObjectName(QStringLiteral("quit"));
    buttons->addWidget(openApp_, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    buttons->addWidget(quit_, 0, Qt::AlignVCenter);
    column->addLayout(buttons);

    // The window is asked for first and the activation second; the order is what the signals'
    // declarations promise.
    connect(openApp_, &QPushButton::clicked, this, [this] {
        emit openWindowRequested(QStringLiteral("main"));
        emit activateRequested();
    });
    connect(quit_, &QPushButton::clicked, this, &MenuView::quitRequested);
    // Every store change refreshes the whole panel; the call below fills it once before it is
    // first shown.
    connect(&store_, &AppStore::changed, this, &MenuView::refresh);
    refresh();
}

void MenuView::refresh()
{
    const auto& language = store_.preferences().language;
    const auto place = store_.effectivePlace();
    // Set at each refresh so a change of language reaches the mark's spoken name too.
    headerIcon_->setAccessibleName(qs(language.text("Masjid al-Haram and Ka'bah · Orvessa")));
    if (place) {
        // What tells a twin apart stays on the line; the name before it is shortened instead.
        const PrayerCore::PlaceNames::ShownName shown = PrayerCore::PlaceNames::shown(*place, store_.preferences());
        headerName_->setTextIfChanged(qs(shown.text()), qs(shown.distinction()).size());
    } else {
        headerName_->setTextIfChanged(QStringLiteral("Orvessa"));
    }

    // A flight estimate wins even without a place or schedule; the day form needs both a schedule
    // and a place, and anything else falls to the hint.
    const auto airborne = store_.inFlightEstimate();
    const Form form = airborne                               ? Form::flight
                      : (store_.schedule() && place) ? Form::day
                                                         : Form::empty;
    // The form goes first: setForm makes the widgets that the branches below write into.
    setForm(form);
    if (form == Form::flight) {
        // The card is made with the estimate in setForm and given it again here, so later
        // refreshes in the flight form still pass the current estimate.
        flightCard_->setFlight(*airborne);
    } else if (form == Form::day) {
        refreshDay();
    } else {
        emptyLine_->setTextIfChanged(qs(language.text("Open the app to set your location.")));
    }
    openApp_->setText(qs(language.text("Open App")));
    quit_->setText(qs(language.text("Quit")));
}

// Makes the same choice as refresh: a flight estimate first, with its time formatted on the UTC
// flight clock; otherwise the store's next prayer, only when there is a place.
QString MenuView::spokenName() const
{
    const auto& preferences = store_.preferences();
    const auto& language = preferences.language;
    const auto place = store_.effectivePlace();
    // Without a place the panel shows only what to do about it; that is what is heard.
    const std::string where = place ? PrayerCore::PlaceNames::shown(*place, preferences).text()
                                    : language.text("Open the app to set your location.");
    std::optional<PrayerCore::Prayer> next;
    std::string time;
    if (const auto flight = store_.inFlightEstimate()) {
        // On board the panel shows the flight card, whose times are in UTC.
        if (const auto prayer = flight->nextPrayer(store_.now())) {
            next = prayer->prayer;
            time = PrayerCore::format(PrayerCore::FlightClock::utc, prayer->date, flight->plan, preferences, false);
        }
    } else if (store_.next() && place) {
        next = store_.next()->prayer;
        time = PrayerCore::PrayerFormat::time(store_.next()->date, *place, preferences);
    }
    if (!next) {
        // Without a next prayer the sentence names the place alone.
        return qs(language.text("Orvessa panel: {place}", {{"place", where}}));
    }
    return qs(language.text("Orvessa panel: {place}, next prayer {prayer} at {time}",
                            {{"place", where}, {"prayer", PrayerCore::title(*next, language)}, {"time", time}}));
}

void MenuView::setForm(Form form)
{
    // Same form, same body: the day block and its rows survive refreshes and only their texts
    // change.
    if (form == form_) {
        return;
    }
    form_ = form;
    if (body_ != nullptr) {
        // Hidden at once because deleteLater frees it only when control returns to the event loop;
        // until then it would still take room in the slot.
        body_->hide();
        body_->deleteLater();
    }
    // The old form's pointers are dropped and the rows cleared, so refreshDay builds fresh rows
    // inside the new day block.
    flightCard_ = nullptr;
    emptyLine_ = nullptr;
    rows_.clear();
    rowPrayers_.clear();
    switch (form) {
    // Nothing to add to the layout, so the method ends here.
    case Form::none: body_ = nullptr; return;
    // Dereferences the estimate; refresh chooses the flight form only when it exists.
    case Form::flight: body_ = flightCard_ = new FlightStatusView(store_, *store_.inFlightEstimate(), bodySlot_); break;
    case Form::day: body_ = makeDayBlock(); break;
    case Form::empty:
        body_ = emptyLine_ = label(bodySlot_, "menuEmpty", font(), Tone::secondary, true);
        break;
    }
    bodyLayout_->addWidget(body_);
}

// The times layout starts empty; refreshDay adds one row per prayer after the block is built.
QWidget* MenuView::makeDayBlock()
{
    auto* block = new QWidget(bodySlot_);
    block->setObjectName(QStringLiteral("menuDay"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    hijri_ = label(block, "menuHijri", ViewStyle::font(TextStyle::caption), Tone::secondary, true);
    column->addWidget(hijri_);

    auto* times = new QWidget(block);
    times->setObjectName(QStringLiteral("menuTimes"));
    timesLayout_ = new QVBoxLayout(times);
    timesLayout_->setContentsMargins(0, 0, 0, 0);
    timesLayout_->setSpacing(5);
    column->addWidget(times);

    nextDivider_ = ViewStyle::divider(block);
    column->addWidget(nextDivider_);
    nextLine_ = new NextPrayerLine(block);
    column->addWidget(nextLine_);

    qiblaDivider_ = ViewStyle::divider(block);
    column->addWidget(qiblaDivider_);
    qiblaRow_ = new QWidget(block);
    qiblaRow_->setObjectName(QStringLiteral("menuQiblaRow"));
    auto* row = new QHBoxLayout(qiblaRow_);
    row->setContentsMargins(0, 0, 0, 0);
    // The needle is sized 4 pixels above the panel font's pixel size, so it sits level with the
    // text beside it.
    qiblaNeedle_ = new SymbolView("location.north.fill", QFontInfo(font()).pixelSize() + 4, Tone::tint, qiblaRow_);
    qiblaNeedle_->setObjectName(QStringLiteral("menuQiblaNeedle"));
    qiblaTitle_ = label(qiblaRow_, "menuQiblaTitle", font());
    qiblaBearing_ = label(qiblaRow_, "menuQiblaBearing", font());
    row->addWidget(qiblaNeedle_, 0, Qt::AlignVCenter);
    row->addWidget(qiblaTitle_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(qiblaBearing_, 0, Qt::AlignVCenter);
    column->addWidget(qiblaRow_);
    qiblaNote_ = label(block, "menuQiblaNote", ViewStyle::font(TextStyle::caption2), Tone::secondary, true);
    column->addWidget(qiblaNote_);
    return block;
}

// Expects a schedule and a place in the store; refresh calls it only in the day form, which needs
// both.
void MenuView::refreshDay()
{
    const auto& language = store_.preferences().language;
    const auto& preferences = store_.preferences();
    const auto& schedule = *store_.schedule();
    const PrayerCore::Place place = *store_.effectivePlace();
    const Heliq::Date now = store_.now();

    hijri_->setTextIfChanged(qs(store_.hijriText()));

    std::vector<PrayerCore::Prayer> prayers;
    for (const auto& event : schedule.events) {
        prayers.push_back(event.prayer);
    }
    // Rows are rebuilt only when the prayers or their order differ from the last build; otherwise
    // the existing labels are reused.
    if (prayers != rowPrayers_) {
        rowPrayers_ = prayers;
        // Each layout item is taken out and deleted; its widget is hidden now and freed later by
        // the event loop.
        while (QLayoutItem* item = timesLayout_->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        rows_.clear();
        QWidget* times = timesLayout_->parentWidget();
        for (const PrayerCore::Prayer prayer : prayers) {
            const auto raw = rawValue(prayer);
            const QString name = QString::fromUtf8(raw.data(), static_cast<int>(raw.size()));
            auto* rowWidget = new QWidget(times);
            // Object names carry the prayer's raw value, giving each row, title and time a stable
            // name.
            rowWidget->setObjectName(QStringLiteral("menuRow-") + name);
            auto* row = new QHBoxLayout(rowWidget);
            row->setContentsMargins(0, 0, 0, 0);
            TimeRow entry {prayer, label(rowWidget, "", font()), label(rowWidget, "", font())};
            entry.title->setObjectName(QStringLiteral("menuTitle-") + name);
            entry.time->setObjectName(QStringLiteral("menuTime-") + name);
            row->addWidget(entry.title, 0, Qt::AlignVCenter);
            row->addStretch(1);
            row->addWidget(entry.time, 0, Qt::AlignVCenter);
            timesLayout_->addWidget(rowWidget);
            rows_.push_back(entry);
        }
    }
    // rows_ follows schedule.events index for index, since both come from the same events in
    // order.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].title->setTextIfChanged(qs(PrayerCore::title(rows_[i].prayer, language)));
        rows_[i].time->setTextIfChanged(qs(PrayerCore::PrayerFormat::time(schedule.events[i].date, place, preferences)));
    }

    const auto& next = store_.next();
    // With no next prayer the line and its divider are hidden; setParts is not called, so the
    // hidden line keeps its last texts.
    nextDivider_->setVisible(next.has_value());
    nextLine_->setVisible(next.has_value());
    if (next) {
        static_cast<NextPrayerLine*>(nextLine_)->setParts(
            qs(PrayerCore::title(next->prayer, language)), qs(PrayerCore::PrayerFormat::time(next->date, place, preferences)),
            QLatin1Char('(') + qs(PrayerCore::PrayerFormat::countdown(next->date, now, language)) + QLatin1Char(')'));
    }

    // The Qibla row, its divider and its note appear only for a valid place.
    const bool valid = place.isValid();
    qiblaDivider_->setVisible(valid);
    qiblaRow_->setVisible(valid);
    qiblaNote_->setVisible(valid);
    if (valid) {
        const double bearing = Heliq::Qibla(Heliq::Coordinates {place.latitude, place.longitude}).direction;
        qiblaNeedle_->setRotation(bearing);
        qiblaTitle_->setTextIfChanged(qs(language.text("Qibla")));
        // One decimal followed by a degree sign, so a bearing of 292.63 reads "292.6°"; the needle
        // turns by the same bearing.
        qiblaBearing_->setTextIfChanged(QString::asprintf("%.1f", bearing) + QChar(0x00B0));
        // The row speaks as one item, built from the two label texts just set.
        qiblaRow_->setAccessibleName(qiblaTitle_->text() + QLatin1Char(' ') + qiblaBearing_->text());
        qiblaNote_->setTextIfChanged(qs(language.text("Clockwise from true north · north is up")));
    }
}

} // namespace Orvessa
