/*
 * Shows today's screen for the store in one of three forms: an in-flight card, the location prompt
 * when there is no schedule or no effective place, or the day itself. refresh picks the form on
 * every store change, and setForm builds the matching content only when the form changes, dropping
 * every pointer of the old one. For the day, makeDayColumn builds the widgets once and refreshDay
 * fills them. rebuildRows recreates the prayer rows only when the list of prayers in the schedule
 * changes, and rows_ is matched to the schedule's events by index.
 */
#include "app/views/today/TodayView.hpp"

#include "app/state/AppStore.hpp"
#include "app/views/today/CalculationNote.hpp"
#include "app/views/today/FlightStatusView.hpp"
#include "app/views/shell/LocationPrompt.hpp"
#include "app/views/style/FocusRing.hpp"
#include "app/views/style/NameLabel.hpp"
#include "app/views/style/ScreenReader.hpp"
#include "app/views/style/SymbolView.hpp"
#include "app/views/style/ViewStyle.hpp"

#include "PrayerCore/Engine/PrayerFormat.hpp"
#include "PrayerCore/Records/PlaceNames.hpp"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace Orvessa {

using ViewStyle::TextStyle;
using ViewStyle::Tone;

namespace {

// Unlike the Qibla labels these are not centred; wrap is switched off for one-line values such as
// times.
template <class Label = ToneLabel>
Label* label(QWidget* parent, const char* name, const QFont& font, Tone tone = Tone::primary, bool wrap = true)
{
    auto* result = new Label(font, tone, parent);
    result->setObjectName(QString::fromUtf8(name));
    result->setWordWrap(wrap);
    return result;
}

// The next prayer's card: a rounded panel lightly filled with the accent colour.
class NextPrayerCard final : public QWidget {
public:
    explicit NextPrayerCard(QWidget* parent) : QWidget(parent) {}

protected:
    // Fills the whole widget with the accent colour at 8 % opacity and corners of radius 14; the
    // card's child labels are drawn over it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = ViewStyle::colour(Tone::accent, *this);
        fill.setAlphaF(0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

} // namespace

TodayView::TodayView(AppStore& store, QWidget* parent) : QWidget(parent), store_(store)
{
    setObjectName(QStringLiteral("todayView"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(&store_, &AppStore::changed, this, &TodayView::refresh);
    // Runs once here so the first form is built at construction, and again on every store change.
    refresh();
}

const char* TodayView::symbolName(PrayerCore::Prayer prayer)
{
    // The switch covers each listed Prayer; the empty name is reached only for a value outside
    // them.
    switch (prayer) {
    case PrayerCore::Prayer::fajr: return "sun.haze";
    case PrayerCore::Prayer::sunrise: return "sunrise";
    case PrayerCore::Prayer::dhuhr: return "sun.max";
    case PrayerCore::Prayer::asr: return "sun.min";
    case PrayerCore::Prayer::maghrib: return "sunset";
    case PrayerCore::Prayer::isha: return "moon.stars";
    }
    return "";
}

void TodayView::refresh()
{
    const auto airborne = store_.inFlightEstimate();
    // Flight takes precedence; otherwise the day needs both a schedule and an effective place, and
    // lacking either shows the prompt.
    const Form form = airborne                                               ? Form::flight
                      : (!store_.schedule() || !store_.effectivePlace()) ? Form::prompt
                                                                             : Form::day;
    setForm(form);
    // Only the flight and day forms are wrapped in a scroll area by makeScrolling, so only they
    // get the screen's name here.
    if (form != Form::prompt) {
        // The scroll area takes the focus so that the keyboard can scroll the day; it is heard as the screen.
        content_->setAccessibleName(qs(store_.preferences().language.text("Today")));
    }
    if (form == Form::flight) {
        // setForm built airborneCard_ on entering the flight form and keeps it while that form
        // stays, so it is not null here.
        airborneCard_->setFlight(*airborne);
    } else if (form == Form::day) {
        refreshDay();
    }
}

void TodayView::setForm(Form form)
{
    if (form == form_) {
        return;
    }
    form_ = form;
    if (content_ != nullptr) {
        // A button of the old form may still be on the stack (the prompt's buttons change the form).
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
    airborneCard_ = nullptr;
    dayColumn_ = nullptr;
    flightCard_ = nullptr;
    // Clearing rowPrayers_ makes the first refreshDay of a new day column rebuild its rows, even
    // when the prayer list is unchanged.
    rows_.clear();
    rowPrayers_.clear();
    switch (form) {
    case Form::none: return;
    case Form::flight: {
        auto* inner = new QWidget;
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(22, 22, 22, 22);
        airborneCard_ = new FlightStatusView(store_, *store_.inFlightEstimate(), inner);
        column->addWidget(airborneCard_);
        column->addStretch(1);
        content_ = makeScrolling(inner, false);
        break;
    }
    case Form::prompt: content_ = new LocationPrompt(store_, this); break;
    // Only the day column is centred and capped in width; the flight card spans the whole width.
    case Form::day: content_ = makeScrolling(makeDayColumn(), true); break;
    }
    layout_->addWidget(content_);
}

QWidget* TodayView::makeScrolling(QWidget* inner, bool centred)
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("todayScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setBackgroundRole(QPalette::Window);
    // The same scroll set-up as the Qibla screen: no frame, no horizontal bar, and the content
    // follows the viewport's width.
    FocusRing::attach(*scroll);
    if (!centred) {
        scroll->setWidget(inner);
        return scroll;
    }
    // The day column is at most 800 wide and centred in the space beside it.
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    inner->setMaximumWidth(800);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Its factor of 800 against 1 on each stretch gives the column nearly all the width until it
    // reaches its 800 maximum; the two stretches split what is left, so in a 1200-wide viewport
    // each gets 200.
    row->addWidget(inner, 800);
    row->addStretch(1);
    scroll->setWidget(holder);
    return scroll;
}

QWidget* TodayView::makeDayColumn()
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("dayColumn"));
    // dayColumn_ is kept so that refreshDay can insert a flight card at the top of the column
    // later.
    dayColumn_ = new QVBoxLayout(column);
    dayColumn_->setContentsMargins(22, 22, 22, 22);
    dayColumn_->setSpacing(16);

    // header
    auto* header = new QVBoxLayout;
    header->setSpacing(7);
    placeName_ = label<NameLabel>(column, "placeName", ViewStyle::font(TextStyle::largeTitle));
    dateLine_ = label(column, "dateLine", ViewStyle::font(TextStyle::body), Tone::secondary);
    hijriLine_ = label(column, "hijriLine", ViewStyle::font(TextStyle::headline), Tone::tint);
    header->addWidget(placeName_);
    header->addWidget(dateLine_);
    header->addWidget(hijriLine_);
    dayColumn_->addLayout(header);

    // next prayer
    nextCard_ = new NextPrayerCard(column);
    nextCard_->setObjectName(QStringLiteral("nextPrayerCard"));
    auto* cardRow = new QHBoxLayout(nextCard_);
    cardRow->setContentsMargins(16, 16, 16, 16);
    auto* leading = new QVBoxLayout;
    leading->setSpacing(8);
    QFont caption = ViewStyle::font(TextStyle::caption);
    caption.setWeight(QFont::DemiBold);
    nextCaption_ = label(nextCard_, "nextCaption", caption, Tone::secondary);
    nextTitle_ = label(nextCard_, "nextTitle", ViewStyle::fontOfSize(34, QFont::DemiBold));
    nextTime_ = label(nextCard_, "nextTime", ViewStyle::font(TextStyle::title3), Tone::primary, false);
    leading->addWidget(nextCaption_);
    leading->addWidget(nextTitle_);
    leading->addWidget(nextTime_);
    cardRow->addLayout(leading, 1);
    auto* trailing = new QVBoxLayout;
    trailing->setSpacing(6);
    nextCountdown_ = label(nextCard_, "nextCountdown", ViewStyle::font(TextStyle::headline), Tone::primary, false);
    nextCountdown_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    trailing->addWidget(nextCountdown_);
    cardRow->addLayout(trailing);
    dayColumn_->addWidget(nextCard_);

    // prayer list
    rowsBox_ = new QWidget(column);
    rowsBox_->setObjectName(QStringLiteral("prayerList"));
    auto* rows = new QVBoxLayout(rowsBox_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    dayColumn_->addWidget(rowsBox_);

    // The day form is chosen only with a schedule, so it can be read here; refreshDay hands the
    // note each new schedule.
    note_ = new CalculationNote(store_, *store_.schedule(), column);
    dayColumn_->addWidget(note_);

    locationLine_ = label(column, "locationLine", ViewStyle::font(TextStyle::caption), Tone::secondary);
    ScreenReader::statusLine(*locationLine_);
    dayColumn_->addWidget(locationLine_);

    auto* reminder = new QHBoxLayout;
    reminder->setSpacing(6);
    const QFont callout = ViewStyle::font(TextStyle::callout);
    reminderSymbol_ = new SymbolView("bell.slash", QFontInfo(callout).pixelSize() + 2, Tone::secondary, column);
    reminderSymbol_->setObjectName(QStringLiteral("reminderSymbol"));
    reminderLine_ = label(column, "reminderLine", callout, Tone::secondary);
    ScreenReader::statusLine(*reminderLine_);
    reminder->addWidget(reminderSymbol_, 0, Qt::AlignVCenter);
    reminder->addWidget(reminderLine_, 1, Qt::AlignVCenter);
    dayColumn_->addLayout(reminder);

    hijriNote_ = label(column, "hijriNote", ViewStyle::font(TextStyle::caption), Tone::secondary);
    dayColumn_->addWidget(hijriNote_);
    dayColumn_->addStretch(1);
    return column;
}

void TodayView::rebuildRows()
{
    // The layout was made as a QVBoxLayout in makeDayColumn, so the cast holds.
    auto* rows = static_cast<QVBoxLayout*>(rowsBox_->layout());
    // takeAt(0) returns null once the layout is empty, which ends the loop; widgets are hidden and
    // deleted later, while layout items are deleted at once.
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    rows_.clear();
    const auto& events = store_.schedule()->events;
    const QFont body = ViewStyle::font(TextStyle::body);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const PrayerCore::Prayer prayer = events[i].prayer;
        const bool sunrise = prayer == PrayerCore::Prayer::sunrise;
        // The prayer's raw value becomes part of the object names, e.g. "prayerRow-" followed by
        // it.
        const QString raw = QString::fromUtf8(rawValue(prayer).data(), static_cast<int>(rawValue(prayer).size()));
        auto* row = new QWidget(rowsBox_);
        row->setObjectName(QStringLiteral("prayerRow-") + raw);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 6, 0, 6);
        auto* symbol = new SymbolView(symbolName(prayer), QFontInfo(body).pixelSize() + 4,
                                      sunrise ? Tone::secondary : Tone::accent, row);
        symbol->setObjectName(QStringLiteral("prayerSymbol-") + raw);
        symbol->setFixedWidth(26);
        line->addWidget(symbol, 0, Qt::AlignVCenter);
        // The time label is added after the stretch below; sunEvent stays null except on the
        // sunrise row.
        PrayerRow entry {prayer, label(row, "prayerTitle", body, Tone::primary, false), nullptr, nullptr};
        entry.title->setObjectName(QStringLiteral("prayerTitle-") + raw);
        line->addWidget(entry.title, 0, Qt::AlignVCenter);
        if (sunrise) {
            entry.sunEvent = label(row, "sunEvent", ViewStyle::font(TextStyle::caption), Tone::secondary, false);
            line->addWidget(entry.sunEvent, 0, Qt::AlignVCenter);
        }
        line->addStretch(1);
        QFont timeFont = body;
        timeFont.setWeight(QFont::Medium);
        entry.time = label(row, "prayerTime", timeFont, Tone::primary, false);
        entry.time->setObjectName(QStringLiteral("prayerTime-") + raw);
        line->addWidget(entry.time, 0, Qt::AlignVCenter);
        rows->addWidget(row);
        rows_.push_back(entry);
        // Every row except isha gets a divider below it.
        if (prayer != PrayerCore::Prayer::isha) {
            auto* divider = ViewStyle::divider(rowsBox_);
            divider->setObjectName(QStringLiteral("prayerDivider"));
            rows->addWidget(divider);
        }
    }
}

void TodayView::refreshDay()
{
    const auto& language = store_.preferences().language;
    const auto& schedule = *store_.schedule();
    const PrayerCore::Place place = *store_.effectivePlace();
    const PrayerCore::AppPreferences effective = store_.effectivePreferences();
    const Heliq::Date now = store_.now();
    auto text = [&](const char* key) { return qs(language.text(key)); };

    // Flight card above the header while flight mode is on (before departure or after arrival here).
    const auto active = store_.activeFlight();
    // Three cases: add the card when a flight becomes active, remove it when none is, otherwise
    // pass the current flight; index 0 places it above the header.
    if (active && flightCard_ == nullptr) {
        // The card's parent is the column widget that owns dayColumn_.
        flightCard_ = new FlightStatusView(store_, *active, dayColumn_->parentWidget());
        dayColumn_->insertWidget(0, flightCard_);
    } else if (!active && flightCard_ != nullptr) {
        flightCard_->hide();
        flightCard_->deleteLater();
        flightCard_ = nullptr;
    } else if (active) {
        flightCard_->setFlight(*active);
    }

    placeName_->setTextIfChanged(qs(PrayerCore::PlaceNames::shown(place, store_.preferences()).text()));
    dateLine_->setTextIfChanged(qs(PrayerCore::PrayerFormat::day(now, place, language)));
    hijriLine_->setTextIfChanged(qs(store_.hijriText()));

    const auto& next = store_.next();
    // With no next prayer the card is hidden and its labels keep their last texts.
    nextCard_->setVisible(next.has_value());
    if (next) {
        nextCaption_->setTextIfChanged(text("NEXT PRAYER"));
        nextTitle_->setTextIfChanged(qs(PrayerCore::title(next->prayer, language)));
        nextTime_->setTextIfChanged(qs(PrayerCore::PrayerFormat::time(next->date, place, effective)));
        nextCountdown_->setTextIfChanged(qs(PrayerCore::PrayerFormat::countdown(next->date, now, language)));
    }

    std::vector<PrayerCore::Prayer> prayers;
    for (const auto& event : schedule.events) {
        prayers.push_back(event.prayer);
    }
    // Example: if the schedule goes from six events to five, the rows are rebuilt before the loop
    // below reads events by index.
    if (prayers != rowPrayers_) {
        rowPrayers_ = prayers;
        rebuildRows();
    }
    // After the check above rows_ has one entry per schedule event, in the same order, so
    // events[i] belongs to row i.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        rows_[i].title->setTextIfChanged(qs(PrayerCore::title(rows_[i].prayer, language)));
        rows_[i].time->setTextIfChanged(qs(PrayerCore::PrayerFormat::time(schedule.events[i].date, place, effective)));
        if (rows_[i].sunEvent != nullptr) {
            rows_[i].sunEvent->setTextIfChanged(text("Sun event"));
        }
    }

    note_->setSchedule(schedule);
    // The location line is shown only with automatic location, but its status text is still
    // updated while hidden.
    locationLine_->setVisible(effective.automaticLocation);
    ScreenReader::setStatus(*locationLine_, qs(store_.locationText()));
    // The bell symbol and the reminder text change together with the notifications setting.
    if (effective.notificationsEnabled) {
        reminderSymbol_->setSymbolName("bell.badge");
        ScreenReader::setStatus(*reminderLine_, qs(store_.notificationText()));
    } else {
        reminderSymbol_->setSymbolName("bell.slash");
        ScreenReader::setStatus(*reminderLine_, text("Reminders are off. Enable them in Settings."));
    }
    hijriNote_->setTextIfChanged(
        text("Hijri dates change at Maghrib. Calculated dates may differ from local moon-sighting announcements."));
}

} // namespace Orvessa
