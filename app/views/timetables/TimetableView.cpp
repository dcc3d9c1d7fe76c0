/*
 * Shows prayer times for a run of days in a table, either one Gregorian or Hijri month with
 * navigation or the Ramadan days with an Imsak column and a banner. The constructor builds every
 * widget once. Each store change then leads either to a full reload through the prayer engine,
 * when the place or preferences differ from those last seen, or to a cheap refresh of the texts,
 * today's highlight and the banner. reloadSchedules refills schedules_, which rebuildGrid,
 * updateTexts, updateBanner and the exports all read, while month_ and calendarType_ decide which
 * month the engine computes outside Ramadan mode.
 */
#include "app/views/timetables/TimetableView.hpp"

#include "app/state/AppStore.hpp"
#include "app/views/today/CalculationNote.hpp"
#include "app/views/shell/LocationPrompt.hpp"
#include "app/views/style/NameLabel.hpp"
#include "app/views/style/ReadOnlyTable.hpp"
#include "app/views/style/Theme.hpp"
#include "app/views/style/ViewStyle.hpp"

#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Engine/PrayerFormat.hpp"
#include "PrayerCore/Export/TimetableExport.hpp"
#include "PrayerCore/Localization/ErrorText.hpp"
#include "PrayerCore/Records/PlaceNames.hpp"
#include "PrayerCore/Records/PrayerError.hpp"
#include "platform/storage/DocumentFile.hpp"
#include "platform/symbols/SystemSymbols.hpp"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QEvent>
#include <QTableWidget>

#include <algorithm>
#include <numeric>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

namespace Orvessa {

using namespace PrayerCore;

namespace {

// Caption keys for the three banner cells, in the same order as the times that updateBanner puts
// under them: Imsak, Fajr, Maghrib.
const char* const bannerKeys[3] = {"Imsak", "Fajr · fast begins", "Maghrib · iftar"};

// Writes the whole text to the path or leaves whatever was there before, as a document of the user's
// (their ordinary file mode for a new file, the old file's own for a replaced one, through a link to its
// target). A file the user may not write is refused.
void writeAtomically(const QString& path, const std::string& text)
{
    // QFile::encodeName turns the Qt path into the file system's local encoding, so the
    // std::filesystem path names the same file that was chosen in the dialog.
    platform::DocumentFile::write(std::filesystem::path(QFile::encodeName(path).toStdString()), text);
}

} // namespace

// The seen place and preferences are taken from the store here, so the first storeChanged compares
// against what this constructor shows and reloads only when something really differs.
TimetableView::TimetableView(AppStore& store, bool ramadanOnly, std::optional<Heliq::Date> month, QWidget* parent)
    : QWidget(parent), store_(store), ramadanOnly_(ramadanOnly), month_(monthState(month, store)),
      seenPlace_(store.effectivePlace()), seenPreferences_(store.effectivePreferences())
{
    build();
    // With no place in the store the stacked layout shows the location prompt instead of the
    // timetable.
    pages_->setCurrentWidget(seenPlace_ ? content_ : prompt_);
    // No schedules are computed yet: the grid starts with headers and no rows, and showEvent loads
    // the days when the view is shown.
    rebuildGrid();
    updateTexts();
    // Connected last, so storeChanged never runs against widgets that build has not created yet.
    connect(&store_, &AppStore::changed, this, &TimetableView::storeChanged);
}

Heliq::Date TimetableView::monthState(std::optional<Heliq::Date> month, const AppStore& store)
{
    return month ? *month : store.now();
}

AppPreferences TimetableView::effectivePreferences() const
{
    return store_.effectivePreferences();
}

// ---- behaviour ----

void TimetableView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a window being restored, so
    // only a show from inside the application, such as switching to this page, recomputes the
    // days.
    if (!event->spontaneous() && store_.effectivePlace()) {
        reloadSchedules();
    }
}

void TimetableView::storeChanged()
{
    const std::optional<Place> place = store_.effectivePlace();
    const AppPreferences preferences = effectivePreferences();
    pages_->setCurrentWidget(place ? content_ : prompt_);
    bool reload = false;
    // The preferences are compared as a whole, so any change to them reloads the days, because
    // times and formats may depend on it.
    if (preferences != seenPreferences_) {
        // Another Hijri calendar or adjustment shifts every Hijri month, so the view starts again at today's.
        if (preferences.hijriMethod != seenPreferences_.hijriMethod
            || preferences.hijriAdjustment != seenPreferences_.hijriAdjustment) {
            month_ = store_.now();
        }
        reload = true;
    }
    if (place != seenPlace_) {
        reload = true;
    }
    // Remembered before reloading, so a change signal raised while reloading finds nothing new and
    // takes the cheap path.
    seenPlace_ = place;
    seenPreferences_ = preferences;
    if (reload) {
        reloadSchedules();
    } else {
        // Mostly the tick: only what depends on the current instant changes.
        updateTexts();
        updateHighlight();
        updateBanner();
    }
}

// In Ramadan mode month_ and calendarType_ are ignored and the engine picks the Ramadan from the
// store's current instant. On failure the list is emptied, the grid and texts are redrawn empty,
// and only then is the message handed to the store.
void TimetableView::reloadSchedules()
{
    const std::optional<Place> place = store_.effectivePlace();
    std::optional<std::string> failure;
    if (!place) {
        schedules_.clear();
    } else {
        try {
            const AppPreferences preferences = effectivePreferences();
            // A PrayerError gives its own description and any other standard exception gives
            // what(). Both leave schedules_ empty, not half-filled.
            schedules_ = ramadanOnly_ ? PrayerEngine::ramadan(store_.now(), *place, preferences)
                                      : PrayerEngine::month(month_, *place, preferences, calendarType_);
        } catch (const PrayerError& error) {
            schedules_.clear();
            failure = error.errorDescription();
        } catch (const std::exception& error) {
            schedules_.clear();
            failure = error.what();
        }
    }
    rebuildGrid();
    updateTexts();
    updateBanner();
    if (failure) {
        store_.setError(failure);
    }
}

// Returns an empty title without a place. The Hijri branch needs at least one loaded day, and an
// empty list in Hijri mode falls back to the Gregorian title.
std::string TimetableView::monthTitle() const
{
    const std::optional<Place> place = store_.effectivePlace();
    if (!place) {
        return {};
    }
    const AppPreferences preferences = effectivePreferences();
    if ((ramadanOnly_ || calendarType_ == TimetableCalendar::hijri) && !schedules_.empty()) {
        const DailySchedule& first = schedules_.front();
        // Noon of the first day lies in daytime, which the Hijri caption treats as that day's
        // Hijri date, since the next date begins at Maghrib.
        Heliq::Date reading = PrayerEngine::noon(first.day, *place);
        // Only the month view passes the instant through hijriDate, so the Ramadan title is read
        // from the calendar unchanged, as the Ramadan caption states.
        if (!ramadanOnly_) {
            reading = PrayerEngine::hijriDate(reading, first, preferences);
        }
        return PrayerFormat::hijriMonth(reading, *place, preferences);
    }
    // month_ may be any instant inside the month, and only its month and year reach the title.
    return PrayerFormat::day(month_, *place, store_.preferences().language, "MMMM yyyy");
}

// Does nothing without a place or when a calendar cannot place the date; otherwise it moves month_
// and reloads. In Gregorian mode the adjustment is 0 and both calendars are the same, so this is
// plain month addition from noon of the reference day.
void TimetableView::shiftMonth(int delta)
{
    const std::optional<Place> place = store_.effectivePlace();
    if (!place) {
        return;
    }
    const AppPreferences preferences = effectivePreferences();
    const bool hijriMonths = calendarType_ == TimetableCalendar::hijri;
    // The first shown day is the reference when days are loaded; month_ is used only when the list
    // is empty.
    const Heliq::Date reference = schedules_.empty() ? month_ : schedules_.front().day;
    // Noon keeps the instant well inside its day, so the day and month steps below do not land on
    // a day boundary.
    const Heliq::Date noon = PrayerEngine::noon(reference, *place);
    const std::int64_t adjustment = hijriMonths ? preferences.hijriAdjustment : 0;
    const platform::Calendar gregorian = PrayerEngine::calendar(*place);
    const platform::Calendar months = hijriMonths ? PrayerEngine::hijriCalendar(*place, preferences) : gregorian;
    // The shown Hijri date runs `adjustment` days ahead of the calendar's, so the month is counted on the
    // shown date and the shift taken back afterwards. A calendar that cannot place the date leaves the
    // month where it is.
    const auto adjusted = gregorian.addingDays(adjustment, noon);
    // Example with adjustment 1 and delta +1: noon of the first shown day moves one day ahead to
    // the shown Hijri date, one Hijri month is added, and the day is taken back, landing in the
    // next month as shown.
    const auto moved = adjusted ? months.addingMonths(delta, *adjusted) : std::nullopt;
    const auto result = moved ? gregorian.addingDays(-adjustment, *moved) : std::nullopt;
    if (!result) {
        return;
    }
    month_ = *result;
    reloadSchedules();
}

void TimetableView::showThisMonth()
{
    month_ = store_.now();
    reloadSchedules();
}

// Returning on an unchanged type matters: updateTexts re-checks the picker buttons on every
// refresh, and the toggled handlers then call this with the current type, which would otherwise
// reset month_ and reload each time.
void TimetableView::setCalendarType(TimetableCalendar calendarType)
{
    if (calendarType == calendarType_) {
        return;
    }
    calendarType_ = calendarType;
    month_ = store_.now();
    reloadSchedules();
}

// Reads the day from the display date at noon, with the preferences' adjustment applied through
// hijriDate, and gives 0 when the Hijri calendar yields no components or no day.
std::int64_t TimetableView::hijriDayNumber(const DailySchedule& schedule) const
{
    const AppPreferences preferences = effectivePreferences();
    const Heliq::Date shown =
        PrayerEngine::hijriDate(PrayerEngine::noon(schedule.day, schedule.place), schedule, preferences);
    const auto fields = PrayerEngine::hijriCalendar(schedule.place, preferences).components(shown);
    return fields && fields->day ? *fields->day : 0;
}

std::string TimetableView::proposedExportName(ExportKind kind) const
{
    // Ramadan mode always uses the Ramadan stem. Otherwise the stem follows the calendar type, and
    // the chosen stem is translated before the extension is added.
    const char* stem = ramadanOnly_ ? "Ramadan"
                     : calendarType_ == TimetableCalendar::hijri ? "Hijri-Prayer-Times"
                                                                 : "Prayer-Times";
    return store_.preferences().language.text(stem) + (kind == ExportKind::csv ? ".csv" : ".ics");
}

QString TimetableView::exportFolder()
{
    // Qt reads the user's XDG_DOCUMENTS_DIR and answers ~/Documents without one, whether or not it exists.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents path can name a folder that does not exist, so it is used only when it is a
    // directory on disk.
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) {
        return documents;
    }
    return QDir::homePath();
}

std::optional<QString> TimetableView::askWithSaveDialog(QWidget* parent, const QString& proposedName, ExportKind kind)
{
    // Opens in the export folder with Qt's own dialog, the proposed name preselected and the
    // suffix added when the user types a name without one.
    QFileDialog dialog(parent, QString(), exportFolder());
    dialog.setObjectName("exportDialog");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(kind == ExportKind::csv ? "CSV (*.csv)" : "iCalendar (*.ics)");
    dialog.setDefaultSuffix(kind == ExportKind::csv ? "csv" : "ics");
    dialog.selectFile(proposedName);
    // A cancelled dialog and one that returns no file both count as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

void TimetableView::exportTimetable(ExportKind kind)
{
    // With no days shown there is nothing to export, so no dialog appears.
    if (schedules_.empty()) {
        return;
    }
    // chooser_ is askWithSaveDialog unless setSaveLocationChooser replaced it. An empty path is
    // treated like a cancel.
    const std::optional<QString> path = chooser_(this, qs(proposedExportName(kind)), kind);
    if (!path || path->isEmpty()) {
        return;
    }
    const AppPreferences preferences = effectivePreferences();
    // Ramadan exports are dated by the Gregorian calendar whatever calendarType_ holds.
    const TimetableCalendar calendarType = ramadanOnly_ ? TimetableCalendar::gregorian : calendarType_;
    const std::string text = kind == ExportKind::csv
                                 ? TimetableExport::csv(schedules_, preferences, calendarType)
                                 : TimetableExport::ics(schedules_, preferences, store_.now(), calendarType);
    const AppLanguage& language = store_.preferences().language;
    try {
        // A failed write becomes a translated message in the store instead of an exception leaving
        // the click handler.
        writeAtomically(*path, text);
    } catch (const std::exception& error) {
        // The storage layer's errors are told from their parts: which file, and the system's reason.
        store_.setError(language.text("Export failed: {error}", {{"error", PrayerCore::errorText(error, language)}}));
    }
}

// ---- layout ----

void TimetableView::build()
{
    // The stacked layout belongs to this widget and holds two pages, the location prompt and the
    // timetable content, and the store's place chooses between them.
    pages_ = new QStackedLayout(this);
    prompt_ = new LocationPrompt(store_);
    prompt_->setObjectName("locationPrompt");
    pages_->addWidget(prompt_);
    content_ = new QWidget;
    content_->setObjectName("timetableContent");
    pages_->addWidget(content_);

    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(18);

    // Header: the month and place, then the navigation.
    auto* header = new QHBoxLayout;
    auto* heading = new QVBoxLayout;
    heading->setSpacing(5);
    title_ = new QLabel;
    title_->setObjectName("monthTitle");
    title_->setFont(ViewStyle::scaledFont(title_->font(), ViewStyle::titleScale, QFont::Bold));
    // Under the month there is room for a long place name to take a second line.
    placeLine_ = new NameLabel;
    placeLine_->setObjectName("placeLine");
    placeLine_->setWordWrap(true);
    ViewStyle::makeSecondary(*placeLine_);
    heading->addWidget(title_);
    heading->addWidget(placeLine_);
    // The heading takes the room up to the navigation, so that a long place name wraps only there.
    header->addLayout(heading, 1);
    navigation_ = new QWidget;
    navigation_->setObjectName("monthNavigation");
    auto* navigationRow = new QHBoxLayout(navigation_);
    navigationRow->setContentsMargins(0, 0, 0, 0);
    navigationRow->setSpacing(6);
    previous_ = new QToolButton;
    previous_->setObjectName("previousMonth");
    thisMonth_ = new QPushButton;
    thisMonth_->setObjectName("thisMonth");
    next_ = new QToolButton;
    next_->setObjectName("nextMonth");
    navigationRow->addWidget(previous_);
    navigationRow->addWidget(thisMonth_);
    navigationRow->addWidget(next_);
    header->addWidget(navigation_, 0, Qt::AlignVCenter);
    column->addLayout(header);
    // Both arrows go through shiftMonth, so a step fails quietly when the calendar cannot place
    // the date.
    connect(previous_, &QToolButton::clicked, this, [this] { shiftMonth(-1); });
    connect(next_, &QToolButton::clicked, this, [this] { shiftMonth(+1); });
    connect(thisMonth_, &QPushButton::clicked, this, &TimetableView::showThisMonth);

    // Month mode: the calendar picker and its caption.
    picker_ = new QWidget;
    picker_->setObjectName("calendarPicker");
    picker_->setMaximumWidth(260);
    auto* pickerRow = new QHBoxLayout(picker_);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(0);
    // A QButtonGroup is exclusive by default, so checking one calendar option unchecks the other.
    pickerGroup_ = new QButtonGroup(picker_);
    gregorian_ = new QPushButton;
    gregorian_->setObjectName("calendar.gregorian");
    hijri_ = new QPushButton;
    hijri_->setObjectName("calendar.hijri");
    for (QPushButton* option : {gregorian_, hijri_}) {
        option->setCheckable(true);
        option->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        pickerGroup_->addButton(option);
        pickerRow->addWidget(option);
    }
    // Checked before the toggled handlers are connected, so the initial state calls no
    // setCalendarType.
    gregorian_->setChecked(true);
    column->addWidget(picker_);
    // The option that becomes checked chooses, however it became so: a click, the Space key, or a screen
    // reader's Toggle action, which checks the button without clicking it.
    connect(gregorian_, &QPushButton::toggled, this, [this](bool checked) {
        if (checked) {
            setCalendarType(TimetableCalendar::gregorian);
        }
    });
    connect(hijri_, &QPushButton::toggled, this, [this](bool checked) {
        if (checked) {
            setCalendarType(TimetableCalendar::hijri);
        }
    });
    hijriCaption_ = ViewStyle::caption(QString());
    hijriCaption_->setObjectName("hijriCaption");
    column->addWidget(hijriCaption_);

    // Ramadan mode: the fasting note, the banner and the calendar note.
    fastingNote_ = new QLabel;
    fastingNote_->setObjectName("fastingNote");
    fastingNote_->setWordWrap(true);
    fastingNote_->setFont(ViewStyle::scaledFont(fastingNote_->font(), ViewStyle::calloutScale));
    ViewStyle::makeSecondary(*fastingNote_);
    column->addWidget(fastingNote_);
    banner_ = new QFrame;
    banner_->setObjectName("ramadanBanner");
    const QColor tint = Theme::tint();
    // The banner background is the theme tint at alpha 20 of 255, a faint wash of the accent
    // colour.
    banner_->setStyleSheet(QString("QFrame#ramadanBanner { background-color: rgba(%1, %2, %3, 20); border-radius: 12px; }")
                               .arg(tint.red())
                               .arg(tint.green())
                               .arg(tint.blue()));
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(14, 12, 14, 12);
    bannerRow->setSpacing(28);
    // Cell i pairs bannerKeys[i] with the i-th time that updateBanner computes.
    for (int i = 0; i < 3; ++i) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(6);
        bannerLabels_[i] = ViewStyle::caption(QString());
        bannerLabels_[i]->setWordWrap(false);
        bannerTimes_[i] = new QLabel;
        bannerTimes_[i]->setObjectName(QString("bannerTime.%1").arg(i));
        bannerTimes_[i]->setFont(ViewStyle::scaledFont(bannerTimes_[i]->font(), ViewStyle::title3Scale));
        cell->addWidget(bannerLabels_[i]);
        cell->addWidget(bannerTimes_[i]);
        bannerRow->addLayout(cell);
    }
    // The trailing stretch keeps the three cells packed at the leading edge instead of spread
    // across the banner.
    bannerRow->addStretch(1);
    column->addWidget(banner_);
    ramadanCaption_ = ViewStyle::caption(QString());
    ramadanCaption_->setObjectName("ramadanCaption");
    column->addWidget(ramadanCaption_);
    picker_->setVisible(!ramadanOnly_);
    navigation_->setVisible(!ramadanOnly_);
    fastingNote_->setVisible(ramadanOnly_);
    ramadanCaption_->setVisible(ramadanOnly_);
    // The banner stays hidden until updateBanner finds a place, today's schedule and a date inside
    // Ramadan.
    banner_->setVisible(false);

    // The grid scrolls both ways within the screen.
    grid_ = new QTableWidget;
    // The viewport's resize events reach eventFilter, which spreads the spare width again each
    // time the grid's visible area changes.
    grid_->viewport()->installEventFilter(this);
    grid_->setObjectName("timetableGrid");
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    // Focusable, so that the keyboard can move through the days (and scroll to them) as well as the pointer.
    grid_->setFocusPolicy(Qt::StrongFocus);
    // Tab leaves the grid for the next control instead of walking its cells.
    grid_->setTabKeyNavigation(false);
    grid_->setShowGrid(false);
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setSectionsClickable(false);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QFont headerFont = grid_->horizontalHeader()->font();
    headerFont.setWeight(QFont::DemiBold);
    grid_->horizontalHeader()->setFont(headerFont);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The days are only read: a screen reader meets cells that offer no action, as a click does nothing.
    ReadOnlyTable::present(*grid_);
    column->addWidget(grid_, 1);

    // The note starts with an empty schedule and stays hidden until updateTexts gives it the first
    // loaded day.
    note_ = new CalculationNote(store_, DailySchedule {});
    note_->setObjectName("calculationNote");
    note_->setVisible(false);
    column->addWidget(note_);

    auto* exportRow = new QHBoxLayout;
    exportCSV_ = new QPushButton;
    exportCSV_->setObjectName("exportCSV");
    exportICS_ = new QPushButton;
    exportICS_->setObjectName("exportCalendar");
    exportCaption_ = ViewStyle::caption(QString());
    exportCaption_->setObjectName("exportCaption");
    exportCaption_->setFixedWidth(280);
    exportCaption_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    exportRow->addWidget(exportCSV_);
    exportRow->addWidget(exportICS_);
    exportRow->addStretch(1);
    exportRow->addWidget(exportCaption_);
    column->addLayout(exportRow);
    connect(exportCSV_, &QPushButton::clicked, this, [this] { exportTimetable(ExportKind::csv); });
    connect(exportICS_, &QPushButton::clicked, this, [this] { exportTimetable(ExportKind::ics); });
}

// Runs on every store change that does not reload, so every text is set again, and a language
// change shows without rebuilding the widgets.
void TimetableView::updateTexts()
{
    const AppLanguage& language = store_.preferences().language;
    auto t = [&](const char* key) { return qs(language.text(key)); };
    const std::optional<Place> place = store_.effectivePlace();
    title_->setText(qs(monthTitle()));
    // The grid's accessible name repeats the month title, so a screen reader announces which month
    // the table holds.
    grid_->setAccessibleName(title_->text());
    placeLine_->setText(
        place ? qs(PlaceNames::shown(*place, store_.preferences()).text() + " · " + place->timeZoneID) : QString());

    const QColor iconColour = palette().color(QPalette::ButtonText);
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    // The arrows point the way the months run on screen, so they swap sides with the layout.
    previous_->setIcon(platform::SystemSymbols::icon(mirrored ? "chevron.right" : "chevron.left", iconColour));
    next_->setIcon(platform::SystemSymbols::icon(mirrored ? "chevron.left" : "chevron.right", iconColour));
    previous_->setAccessibleName(t("Previous month"));
    previous_->setToolTip(t("Previous month"));
    next_->setAccessibleName(t("Next month"));
    next_->setToolTip(t("Next month"));
    thisMonth_->setText(ViewStyle::literal(t("This month")));

    picker_->setAccessibleName(t("Timetable calendar"));
    gregorian_->setText(ViewStyle::literal(t("Gregorian")));
    hijri_->setText(ViewStyle::literal(t("Hijri")));
    // Setting the check here emits toggled when the state changes, and setCalendarType returns
    // early because the type is already current.
    gregorian_->setChecked(calendarType_ == TimetableCalendar::gregorian);
    hijri_->setChecked(calendarType_ == TimetableCalendar::hijri);
    hijriCaption_->setText(t("Hijri day labels refer to daytime. Maghrib begins the next Hijri date. Your day "
                             "adjustment is included."));
    // The Hijri caption shows only in month mode with the Hijri calendar chosen.
    hijriCaption_->setVisible(!ramadanOnly_ && calendarType_ == TimetableCalendar::hijri);

    fastingNote_->setText(t("Fasting begins at Fajr and ends at Maghrib. Imsak is an optional advance reminder."));
    ramadanCaption_->setText(t("Ramadan timing follows the selected unadjusted calculated Hijri calendar. The display "
                               "day adjustment does not change fasting reminders or Isha rules."));
    for (int i = 0; i < 3; ++i) {
        bannerLabels_[i]->setText(t(bannerKeys[i]));
    }

    if (!schedules_.empty()) {
        // The note is replaced only when the first day, its place or its polar fallback differs,
        // so the frequent refreshes do not rebuild it each time.
        if (note_->schedule().day != schedules_.front().day || !(note_->schedule().place == schedules_.front().place)
            || note_->schedule().usedPolarFallback != schedules_.front().usedPolarFallback) {
            note_->setSchedule(schedules_.front());
        }
    }
    note_->setVisible(!schedules_.empty());

    exportCSV_->setText(ViewStyle::literal(t("Export CSV…")));
    exportICS_->setText(ViewStyle::literal(t("Export Calendar…")));
    exportCaption_->setText(t("Calendar events use exact instants and display in your calendar’s time zone."));
}

// Columns run: Hijri day (Hijri month mode only), Date, Imsak (Ramadan only), then one header per
// Prayer. Each row's time cells follow the order of that schedule's events.
void TimetableView::rebuildGrid()
{
    const AppLanguage& language = store_.preferences().language;
    const AppPreferences preferences = effectivePreferences();
    const bool hijriColumn = !ramadanOnly_ && calendarType_ == TimetableCalendar::hijri;
    QStringList headers;
    if (hijriColumn) {
        headers << qs(language.text("Hijri day"));
    }
    headers << qs(language.text("Date"));
    if (ramadanOnly_) {
        headers << qs(language.text("Imsak"));
    }
    for (Prayer prayer : allCases<Prayer>()) {
        headers << qs(title(prayer, language));
    }

    // Repainting is held off while every cell is replaced and switched back on at the end.
    grid_->setUpdatesEnabled(false);
    grid_->clearContents();
    grid_->setColumnCount(int(headers.size()));
    grid_->setHorizontalHeaderLabels(headers);
    grid_->setRowCount(int(schedules_.size()));
    auto cell = [](const QString& text) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        return item;
    };
    for (std::size_t r = 0; r < schedules_.size(); ++r) {
        const DailySchedule& schedule = schedules_[r];
        const int row = int(r);
        int column = 0;
        if (hijriColumn) {
            grid_->setItem(row, column++, cell(QString::number(hijriDayNumber(schedule))));
        }
        grid_->setItem(row, column++, cell(qs(PrayerFormat::day(schedule.day, schedule.place, language, "d MMM"))));
        if (ramadanOnly_) {
            // Imsak is Fajr minus imsakMinutes turned into seconds. For example, 10 minutes puts
            // it 600 seconds earlier.
            const Heliq::Date imsak = schedule[Prayer::fajr] - double(preferences.imsakMinutes) * 60.0;
            grid_->setItem(row, column++, cell(qs(PrayerFormat::time(imsak, schedule.place, preferences))));
        }
        for (const PrayerEvent& event : schedule.events) {
            auto* item = cell(qs(PrayerFormat::time(event.date, schedule.place, preferences)));
            // Each time cell also carries its event's id under Qt::UserRole.
            item->setData(Qt::UserRole, qs(event.id()));
            grid_->setItem(row, column++, item);
        }
    }
    // Columns sit at least 18 points apart and share the width that is left over; rows 6 points apart.
    grid_->resizeColumnsToContents();
    naturalWidths_.clear();
    for (int c = 0; c < grid_->columnCount(); ++c) {
        // Natural width plus 18 points of padding. fitColumns adds the spare width on top of
        // these.
        naturalWidths_.push_back(grid_->columnWidth(c) + 18);
    }
    fitColumns();
    // Each row is the font's line height plus 8 points.
    grid_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // The old items went with clearContents, so the remembered row is reset. updateHighlight then
    // compares against nothing and paints today's row fresh.
    highlightedRow_ = -1;
    updateHighlight();
    grid_->setUpdatesEnabled(true);
}

// Finds the row whose day starts on the same calendar day as the store's current instant, in the
// place's calendar, and returns early when that row is already painted, so frequent ticks repaint
// only when the day changes.
void TimetableView::updateHighlight()
{
    int today = -1;
    if (const std::optional<Place> place = store_.effectivePlace(); place && !schedules_.empty()) {
        const platform::Calendar calendar = PrayerEngine::calendar(*place);
        const auto todayStart = calendar.startOfDay(store_.now());
        // A current instant with no start of day stops the search, leaving no row highlighted.
        for (std::size_t r = 0; todayStart && r < schedules_.size(); ++r) {
            if (calendar.startOfDay(schedules_[r].day) == todayStart) {
                today = int(r);
                break;
            }
        }
    }
    if (today == highlightedRow_) {
        return;
    }
    auto paint = [this](int row, const QVariant& colour) {
        if (row < 0 || row >= grid_->rowCount()) {
            return;
        }
        for (int c = 0; c < grid_->columnCount(); ++c) {
            if (QTableWidgetItem* item = grid_->item(row, c)) {
                item->setData(Qt::ForegroundRole, colour);
            }
        }
    };
    // An empty QVariant removes the foreground colour from the old row, bringing back the default
    // text colour.
    paint(highlightedRow_, QVariant());
    paint(today, QBrush(Theme::tint()));
    highlightedRow_ = today;
}

// Month mode has no banner. In Ramadan mode the times come from the store's schedule for today,
// not from a grid row.
void TimetableView::updateBanner()
{
    if (!ramadanOnly_) {
        return;
    }
    const std::optional<Place> place = store_.effectivePlace();
    const auto& today = store_.schedule();
    const AppPreferences preferences = effectivePreferences();
    const bool show = place && today && PrayerEngine::isRamadan(store_.now(), *place, preferences);
    banner_->setVisible(show);
    if (!show) {
        return;
    }
    const Heliq::Date fajr = (*today)[Prayer::fajr];
    // Imsak is Fajr minus the preference's minutes, as in the grid's Imsak column, followed by
    // Fajr and Maghrib.
    const Heliq::Date times[3] = {fajr - double(preferences.imsakMinutes) * 60.0, fajr, (*today)[Prayer::maghrib]};
    for (int i = 0; i < 3; ++i) {
        bannerTimes_[i]->setText(qs(PrayerFormat::time(times[i], *place, preferences)));
    }
}

// Example: natural widths 100, 120 and 80 add up to 300. In a 310-point viewport the spare 10
// gives shares 3, 3 and 3+1, so the widths become 103, 123 and 84. A narrower viewport leaves
// extra at 0 and the grid scrolls.
void TimetableView::fitColumns()
{
    if (naturalWidths_.empty()) {
        return;
    }
    const int total = std::accumulate(naturalWidths_.begin(), naturalWidths_.end(), 0);
    const int columns = static_cast<int>(naturalWidths_.size());
    const int extra = std::max(0, grid_->viewport()->width() - total);
    for (int c = 0; c < columns; ++c) {
        // The last column takes what the division leaves, so the grid ends flush with its frame.
        const int share = extra / columns + (c == columns - 1 ? extra % columns : 0);
        grid_->setColumnWidth(c, naturalWidths_[static_cast<std::size_t>(c)] + share);
    }
}

bool TimetableView::eventFilter(QObject* watched, QEvent* event)
{
    // Only the grid viewport's resizes refit the columns. Every event, including those, then goes
    // to QWidget's handler unchanged.
    if (grid_ != nullptr && watched == grid_->viewport() && event->type() == QEvent::Resize) {
        fitColumns();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Orvessa
