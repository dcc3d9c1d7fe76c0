// The timetable and Ramadan screens on a store of test doubles: month navigation in both calendars, the
// triggers that reload or move the month, the Ramadan banner, and export through a chosen path.
#include "app/views/timetables/RamadanView.hpp"
#include "app/views/style/Theme.hpp"
#include "app/views/timetables/TimetableView.hpp"
#include "tests/app/views/ViewTesting.hpp"

#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Engine/PrayerFormat.hpp"
#include "PrayerCore/Export/TimetableExport.hpp"
#include "PrayerCore/Records/PrayerError.hpp"
#include "platform/storage/AtomicFile.hpp"
#include "tests/platform/storage/OrdinaryUser.hpp"

#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QKeyEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace AppStoreTesting;
using Orvessa::RamadanView;
using Orvessa::TimetableView;
using ExportKind = Orvessa::TimetableView::ExportKind;

// 2025-03-09 13:00 in Jakarta, the ninth day of Ramadan 1446 by Umm al-Qura.
const Heliq::Date ramadanDay = Heliq::Date::since1970(1741500000);
// 2025-06-15 09:00 in Jakarta, in Dhu al-Hijjah 1446.
const Heliq::Date juneDay = Heliq::Date::since1970(1749952800);

class TimetableViewTest : public ::testing::Test {
protected:
    // A QApplication has to exist before any widget is built.
    void SetUp() override { ViewTesting::application(); }

    void open(const AppPreferences& preferences = manualPreferences(), bool ramadanOnly = false)
    {
        // The preferences are stored before the store is made, and settle finishes its startup
        // tasks. ramadanOnly selects the Ramadan form of the view.
        harness.storePreferences(preferences);
        store = harness.makeStore();
        harness.settle();
        view = std::make_unique<TimetableView>(*store, ramadanOnly);
        view->resize(900, 760);
        view->show();
    }

    template <class T>
    T& find(const char* name)
    {
        T* widget = ViewTesting::find<T>(*view, name);
        if (!widget) {
            ADD_FAILURE() << "no " << name;
            throw std::runtime_error(name);
        }
        return *widget;
    }
    bool shown(const char* name) { return find<QWidget>(name).isVisibleTo(view.get()); }
    QTableWidget& grid() { return find<QTableWidget>("timetableGrid"); }
    QStringList headers()
    {
        QStringList result;
        for (int c = 0; c < grid().columnCount(); ++c) {
            result << grid().horizontalHeaderItem(c)->text();
        }
        return result;
    }
    // The rows drawn in the tint colour.
    std::vector<int> highlightedRows()
    {
        std::vector<int> rows;
        for (int r = 0; r < grid().rowCount(); ++r) {
            // A row counts as highlighted when its date cell's foreground is the theme's tint.
            // Rows with no foreground set fail the comparison.
            if (grid().item(r, 0)->data(Qt::ForegroundRole).value<QBrush>().color() == Orvessa::Theme::tint()) {
                rows.push_back(r);
            }
        }
        return rows;
    }
    std::string shownTitle() { return find<QLabel>("monthTitle").text().toStdString(); }
    // Sets the clock to an absolute date, not an offset, then fires the store's timers and
    // settles.
    void tick(Heliq::Date at)
    {
        harness.clock.current = at;
        harness.timers.fire();
        harness.settle();
    }

    StoreHarness harness;
    std::unique_ptr<AppStore> store;
    std::unique_ptr<TimetableView> view;
};

TEST_F(TimetableViewTest, AGregorianMonthWithTodayHighlightedAndTheNoteOfItsFirstDay)
{
    open();
    EXPECT_EQ(shownTitle(), "March 2025");
    EXPECT_EQ(find<QLabel>("placeLine").text(), "Jakarta · Asia/Jakarta");
    ASSERT_EQ(view->schedules().size(), 31u);
    EXPECT_EQ(headers(), (QStringList {"Date", "Fajr", "Sunrise", "Dhuhr", "Asr", "Maghrib", "Isha"}));
    // Row 8 is the ninth row, 9 March, which is today by the harness's clock.
    EXPECT_EQ(grid().item(8, 0)->text(), "9 Mar");
    EXPECT_EQ(highlightedRows(), std::vector<int> {8});
    EXPECT_TRUE(shown("monthNavigation"));
    EXPECT_TRUE(shown("calendarPicker"));
    EXPECT_FALSE(shown("hijriCaption"));
    EXPECT_FALSE(shown("ramadanBanner"));
    EXPECT_TRUE(shown("calculationNote"));
    EXPECT_EQ(find<QLabel>("calculationProfile").text().toStdString(),
              title(CalculationProfile::kemenag, AppLanguage::english()) + " · Asia/Jakarta");

    // The tick moves the highlight without reloading.
    tick(ramadanDay + 86400);
    EXPECT_EQ(highlightedRows(), std::vector<int> {9});

    find<QToolButton>("nextMonth").click();
    EXPECT_EQ(shownTitle(), "April 2025");
    // April holds no today, so no row is tinted.
    EXPECT_TRUE(highlightedRows().empty());
    find<QToolButton>("previousMonth").click();
    find<QToolButton>("previousMonth").click();
    // Two steps back from April reach February.
    EXPECT_EQ(shownTitle(), "February 2025");
    find<QPushButton>("thisMonth").click();
    EXPECT_EQ(shownTitle(), "March 2025");
}

TEST_F(TimetableViewTest, SwitchingToHijriMonthsStartsAgainAtTheMonthOfNow)
{
    open();
    find<QToolButton>("nextMonth").click();
    find<QToolButton>("nextMonth").click();
    EXPECT_EQ(shownTitle(), "May 2025");
    find<QPushButton>("calendar.hijri").click();
    EXPECT_EQ(view->calendarType(), TimetableCalendar::hijri);
    // Choosing Hijri drops the May being shown and returns to the month of now.
    EXPECT_EQ(view->month(), store->now()) << "the picker resets the month to now";
    EXPECT_EQ(shownTitle(), "Ramadan 1446 AH");
    EXPECT_TRUE(shown("hijriCaption"));
    EXPECT_EQ(headers().front(), "Hijri day");
    ASSERT_FALSE(view->schedules().empty());
    // The list starts on the first of the month and numbers every day.
    for (int r = 0; r < grid().rowCount(); ++r) {
        EXPECT_EQ(grid().item(r, 0)->text(), QString::number(r + 1));
    }
    EXPECT_EQ(highlightedRows(), std::vector<int> {8}) << "today by its Gregorian day in Jakarta";
    EXPECT_EQ(grid().item(8, 1)->text(), "9 Mar");
}

TEST_F(TimetableViewTest, AHijriShiftCountsTheMonthOnTheAdjustedDate)
{
    AppPreferences preferences = manualPreferences();
    preferences.hijriAdjustment = 2;
    open(preferences);
    view->setCalendarType(TimetableCalendar::hijri);
    ASSERT_FALSE(view->schedules().empty());
    const Place place = *store->effectivePlace();
    const Heliq::Date firstDay = view->schedules().front().day;
    // With a two-day shift, the view still starts its list on the first day of the Hijri month.
    EXPECT_EQ(view->hijriDayNumber(view->schedules().front()), 1);

    view->shiftMonth(+1);
    const platform::Calendar gregorian = PrayerEngine::calendar(place);
    // The expected month: take noon of the first listed day, add the two-day adjustment, add one
    // Hijri month, then take two days away to return to the unadjusted Gregorian date.
    const auto expected = gregorian.addingDays(
        -2, *PrayerEngine::hijriCalendar(place, preferences)
                 .addingMonths(1, *gregorian.addingDays(2, PrayerEngine::noon(firstDay, place))));
    ASSERT_TRUE(expected);
    EXPECT_EQ(view->month(), *expected);
    EXPECT_EQ(view->hijriDayNumber(view->schedules().front()), 1) << "again from the first of the month";
    const std::string next = shownTitle();
    EXPECT_NE(next, "Ramadan 1446 AH");
    view->shiftMonth(-1);
    view->shiftMonth(-1);
    view->shiftMonth(+1);
    view->shiftMonth(+1);
    // Two steps back and two forward must return to the same month, so the arithmetic has no
    // drift.
    EXPECT_EQ(shownTitle(), next) << "back and forth lands on the same month";

    // In Gregorian months the adjustment plays no part.
    view->setCalendarType(TimetableCalendar::gregorian);
    const Heliq::Date march = view->schedules().front().day;
    view->shiftMonth(+1);
    // In Gregorian mode, the next month is one Gregorian month from noon of the first day, with no
    // adjustment.
    EXPECT_EQ(view->month(), *gregorian.addingMonths(1, PrayerEngine::noon(march, place)));
    EXPECT_EQ(shownTitle(), "April 2025");
}

TEST_F(TimetableViewTest, PreferencesReloadAndOnlyHijriChangesMoveTheMonth)
{
    open();
    find<QToolButton>("nextMonth").click();
    const Heliq::Date april = view->month();

    // Each change is both set and saved, which is how the view learns of it.
    AppPreferences preferences = store->preferences();
    preferences.language = AppLanguage::indonesian();
    store->setPreferences(preferences);
    store->savePreferences();
    // A language change reloads the texts but keeps April.
    EXPECT_EQ(view->month(), april);
    EXPECT_EQ(shownTitle(), "April 2025");
    EXPECT_EQ(headers()[1], "Subuh") << "reloaded in the new language";

    preferences.notificationsEnabled = true;
    store->setPreferences(preferences);
    store->savePreferences();
    // A change unrelated to the Hijri calendar keeps the month.
    EXPECT_EQ(view->month(), april);

    preferences.hijriAdjustment = 1;
    store->setPreferences(preferences);
    store->savePreferences();
    // Changing the Hijri adjustment moves the month back to now. The title is in Indonesian
    // because the language set above is still in force.
    EXPECT_EQ(view->month(), store->now());
    EXPECT_EQ(shownTitle(), "Maret 2025");

    find<QToolButton>("nextMonth").click();
    preferences.hijriMethod = HijriMethod::civil;
    store->setPreferences(preferences);
    store->savePreferences();
    // Changing the Hijri method also moves back to now, even though April was shown again.
    EXPECT_EQ(view->month(), store->now());
}

TEST_F(TimetableViewTest, ThePlaceInUseReloadsAndWithoutOneThePromptStands)
{
    AppPreferences preferences = manualPreferences();
    preferences.automaticLocation = true;
    // Automatic location with permission denied leaves the store with no place, even though a
    // manual place is set.
    harness.location.status = static_cast<int>(platform::LocationAuthorizationStatus::denied);
    open(preferences);
    EXPECT_TRUE(shown("locationPrompt"));
    EXPECT_FALSE(shown("timetableContent"));
    const Heliq::Date month = view->month();
    view->shiftMonth(+1);
    // With no place, shifting the month is ignored.
    EXPECT_EQ(view->month(), month) << "no place, no shift";
    EXPECT_TRUE(view->schedules().empty());

    // The prompt's button makes Jakarta the place, and the March table of 31 days appears.
    find<QPushButton>("useJakarta").click();
    EXPECT_TRUE(shown("timetableContent"));
    EXPECT_EQ(view->schedules().size(), 31u);

    preferences = store->preferences();
    preferences.manualPlace = Place::makkah();
    store->setPreferences(preferences);
    store->savePreferences();
    // A new manual place reloads the rows for Makkah.
    EXPECT_EQ(view->schedules().front().place, Place::makkah());
    EXPECT_EQ(find<QLabel>("placeLine").text(), "Makkah · Asia/Riyadh");
}

TEST_F(TimetableViewTest, AnEngineFailureLeavesTheHeaderAndReportsIt)
{
    // Fajr pushed past a sunrise pulled forward: the days cannot be put in order.
    AppPreferences preferences = manualPreferences();
    preferences.adjustments = {{"fajr", 60}, {"sunrise", -60}};
    open(preferences);
    // No rows are produced, but the header keeps its seven columns and the title stays.
    EXPECT_TRUE(view->schedules().empty());
    EXPECT_EQ(grid().rowCount(), 0);
    EXPECT_EQ(grid().columnCount(), 7);
    EXPECT_EQ(shownTitle(), "March 2025");
    EXPECT_FALSE(shown("calculationNote"));
    // The error is the description of PrayerError's invalidSchedule.
    EXPECT_EQ(store->error(), PrayerError(PrayerError::invalidSchedule).errorDescription());

    // The export buttons stay and do nothing.
    bool asked = false;
    // The chooser is never called when there are no schedules to export.
    view->setSaveLocationChooser([&](QWidget*, const QString&, ExportKind) {
        asked = true;
        return std::optional<QString>();
    });
    find<QPushButton>("exportCSV").click();
    EXPECT_FALSE(asked);
}

TEST_F(TimetableViewTest, TheRamadanScreenHasItsColumnAndItsBannerOnlyDuringRamadan)
{
    AppPreferences preferences = manualPreferences();
    // With a 12-minute Imsak lead, the Imsak column is Fajr minus 12 × 60 seconds.
    preferences.imsakMinutes = 12;
    harness.storePreferences(preferences);
    store = harness.makeStore();
    harness.settle();
    // A RamadanView is built directly; the fixture's view is not used here.
    RamadanView ramadan(*store);
    ramadan.resize(900, 760);
    ramadan.show();
    TimetableView& timetable = ramadan.timetable();
    auto* grid = ViewTesting::find<QTableWidget>(ramadan, "timetableGrid");
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(ViewTesting::find<QWidget>(ramadan, "monthNavigation")->isVisibleTo(&ramadan));
    EXPECT_FALSE(ViewTesting::find<QWidget>(ramadan, "calendarPicker")->isVisibleTo(&ramadan));
    EXPECT_TRUE(ViewTesting::find<QWidget>(ramadan, "fastingNote")->isVisibleTo(&ramadan));
    EXPECT_EQ(ViewTesting::find<QLabel>(ramadan, "monthTitle")->text(), "Ramadan 1446 AH");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Imsak");
    // A Ramadan month has at least 29 days.
    ASSERT_GE(timetable.schedules().size(), 29u);
    const DailySchedule& first = timetable.schedules().front();
    EXPECT_EQ(grid->item(0, 1)->text().toStdString(),
              PrayerFormat::time(first[Prayer::fajr] - 12 * 60, first.place, preferences));

    auto* banner = ViewTesting::find<QWidget>(ramadan, "ramadanBanner");
    EXPECT_TRUE(banner->isVisibleTo(&ramadan));
    const DailySchedule& today = *store->schedule();
    // The banner's first and third labels are Imsak for today and Maghrib for today.
    EXPECT_EQ(ViewTesting::find<QLabel>(ramadan, "bannerTime.0")->text().toStdString(),
              PrayerFormat::time(today[Prayer::fajr] - 12 * 60, today.place, preferences));
    EXPECT_EQ(ViewTesting::find<QLabel>(ramadan, "bannerTime.2")->text().toStdString(),
              PrayerFormat::time(today[Prayer::maghrib], today.place, preferences));

    harness.clock.current = juneDay;
    // Moving the clock to June and firing the timers ends Ramadan for the banner.
    harness.timers.fire();
    harness.settle();
    EXPECT_FALSE(banner->isVisibleTo(&ramadan)) << "no banner outside Ramadan";
}

// The days only show: a click on them does nothing, so a screen reader's action on a cell has nothing to
// do either, and no cell offers one. The table still reads as before: each cell by its text under its
// column's header, by row and column, and the cell the arrow keys reached is the one in focus.
TEST_F(TimetableViewTest, AScreenReaderReadsTheDaysFromCellsThatOfferNoAction)
{
    const struct {
        const char* name;
        bool ramadanOnly;
        bool hijri;
    } cases[] = {
        {"a Gregorian month", false, false},
        {"a Hijri month", false, true},
        {"Ramadan", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old view is destroyed first, because open replaces the store it refers to.
        view.reset();
        open(manualPreferences(), c.ramadanOnly);
        if (c.hijri) {
            find<QPushButton>("calendar.hijri").click();
        }
        QTableWidget& days = grid();
        // Every month form has at least 28 days.
        ASSERT_GT(days.rowCount(), 27);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&days);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->role(), QAccessible::Table);
        // The table's accessible name is the month title.
        EXPECT_EQ(table->text(QAccessible::Name), find<QLabel>("monthTitle").text());
        QAccessibleTableInterface* rows = table->tableInterface();
        ASSERT_NE(rows, nullptr);
        ASSERT_EQ(rows->rowCount(), days.rowCount());
        ASSERT_EQ(rows->columnCount(), days.columnCount());

        // Whatever a screen reader walks to offers no action.
        QStringList offered;
        for (int i = 0; i < table->childCount(); ++i) {
            QAccessibleInterface* child = table->child(i);
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(table->indexOfChild(child), i);
            // Any child that offers actions is listed by name, and the first three are printed if
            // the check fails.
            if (QAccessibleActionInterface* actions = child->actionInterface(); actions && !actions->actionNames().isEmpty()) {
                offered << child->text(QAccessible::Name) + ": " + actions->actionNames().join(", ");
            }
        }
        EXPECT_EQ(offered.size(), 0) << offered.mid(0, 3).join(" | ").toStdString();
        for (int r = 0; r < days.rowCount(); ++r) {
            for (int col = 0; col < days.columnCount(); ++col) {
                QAccessibleInterface* cell = rows->cellAt(r, col);
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(cell->role(), QAccessible::Cell);
                EXPECT_EQ(cell->text(QAccessible::Name), days.item(r, col)->text());
                QAccessibleTableCellInterface* place = cell->tableCellInterface();
                ASSERT_NE(place, nullptr);
                // Each accessible cell reports the same row and column as the grid item.
                EXPECT_EQ(std::pair(place->rowIndex(), place->columnIndex()), std::pair(r, col));
                const QList<QAccessibleInterface*> headers = place->columnHeaderCells();
                ASSERT_EQ(headers.size(), 1);
                // Each cell has exactly one column header, and its text matches the grid's header.
                EXPECT_EQ(headers.front()->text(QAccessible::Name), days.horizontalHeaderItem(col)->text());
                EXPECT_EQ(cell->parent(), table);
            }
        }

        // The keyboard moves through the days.
        view->activateWindow();
        QCoreApplication::processEvents();
        days.setFocus();
        ASSERT_TRUE(days.hasFocus());
        // From cell (2, 1), Down and then Right should reach (3, 2).
        days.setCurrentCell(2, 1);
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Right}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(&days, &press);
        }
        // The accessible focus follows the keyboard's current cell.
        EXPECT_EQ(table->focusChild(), rows->cellAt(3, 2));
        EXPECT_TRUE(rows->cellAt(3, 2)->state().focused);
    }
}

TEST_F(TimetableViewTest, ExportNamesAreTranslatedStemsWithTheirExtension)
{
    open();
    EXPECT_EQ(view->proposedExportName(ExportKind::csv), "Prayer-Times.csv");
    EXPECT_EQ(view->proposedExportName(ExportKind::ics), "Prayer-Times.ics");
    // Hijri mode adds a "Hijri" prefix to the stem.
    view->setCalendarType(TimetableCalendar::hijri);
    EXPECT_EQ(view->proposedExportName(ExportKind::ics), "Hijri-Prayer-Times.ics");
    AppPreferences preferences = store->preferences();
    preferences.language = AppLanguage::indonesian();
    store->setPreferences(preferences);
    // Indonesian with the Hijri calendar still set gives the translated Hijri stem.
    EXPECT_EQ(view->proposedExportName(ExportKind::csv), "Jadwal-Salat-Hijriah.csv");
    TimetableView ramadan(*store, true);
    // The Ramadan view's stem is the translation of "Ramadan".
    EXPECT_EQ(ramadan.proposedExportName(ExportKind::csv), store->preferences().language.text("Ramadan") + ".csv");

    QString offered;
    ExportKind kind = ExportKind::csv;
    view->setSaveLocationChooser([&](QWidget*, const QString& name, ExportKind k) {
        offered = name;
        kind = k;
        // Returning an empty optional stands for a cancelled dialog.
        return std::optional<QString>();
    });
    find<QPushButton>("exportCalendar").click();
    EXPECT_EQ(offered, "Jadwal-Salat-Hijriah.ics");
    EXPECT_EQ(kind, ExportKind::ics);
    // Cancelling leaves no error.
    EXPECT_EQ(store->error(), std::nullopt) << "a cancelled dialog says nothing";
}

TEST_F(TimetableViewTest, AnExportIsWrittenWholeInUTF8)
{
    Place place = Place::jakarta();
    // Curly quotes and ñ check that the bytes are written as UTF-8.
    place.name = "Jakarta “Barat” ñ";
    open(manualPreferences(place));
    const std::filesystem::path file = harness.folder.path() / "Prayer-Times.csv";
    view->setSaveLocationChooser([&](QWidget*, const QString&, ExportKind) {
        return std::optional<QString>(QString::fromStdString(file.string()));
    });
    find<QPushButton>("exportCSV").click();
    // Read with a cap of 1 << 20, which is 1048576 bytes.
    const auto written = platform::AtomicFile::read(file, 1 << 20);
    ASSERT_EQ(written.status, platform::AtomicFile::ReadStatus::read);
    // The file must equal TimetableExport's output for the same schedules and preferences.
    EXPECT_EQ(written.bytes, TimetableExport::csv(view->schedules(), store->effectivePreferences(),
                                                  TimetableCalendar::gregorian));
    EXPECT_NE(written.bytes.find("Jakarta “Barat” ñ"), std::string::npos);

    // A second export replaces the file.
    view->setCalendarType(TimetableCalendar::hijri);
    find<QPushButton>("exportCSV").click();
    EXPECT_EQ(platform::AtomicFile::read(file, 1 << 20).bytes,
              TimetableExport::csv(view->schedules(), store->effectivePreferences(), TimetableCalendar::hijri));

    const std::filesystem::path calendar = harness.folder.path() / "Ramadan.ics";
    TimetableView ramadan(*store, true);
    ramadan.show();
    ramadan.setSaveLocationChooser([&](QWidget*, const QString&, ExportKind) {
        return std::optional<QString>(QString::fromStdString(calendar.string()));
    });
    // Called directly, without a button.
    ramadan.exportTimetable(ExportKind::ics);
    EXPECT_EQ(platform::AtomicFile::read(calendar, 1 << 20).bytes,
              TimetableExport::ics(ramadan.schedules(), store->effectivePreferences(), store->now(),
                                   TimetableCalendar::gregorian));
    EXPECT_EQ(store->error(), std::nullopt);
}

TEST_F(TimetableViewTest, AFolderThatRefusesTheFileGetsAnErrorAndNoPartialFile)
{
    open();
    // A file in a missing folder, and one under /proc.
    std::vector<std::filesystem::path> refusing = {harness.folder.path() / "missing" / "Prayer-Times.csv",
                                                   "/proc/Prayer-Times.csv"};
    const std::filesystem::path locked = harness.folder.path() / "locked";
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0555);
    if (::geteuid() != 0) {
        // Permissions bind everyone but the superuser, as whom CI runs.
        refusing.push_back(locked / "Prayer-Times.csv");
    }
    for (const auto& target : refusing) {
        SCOPED_TRACE(target.string());
        // The error is cleared on each pass, so the check sees this target's error.
        store->setError(std::nullopt);
        view->setSaveLocationChooser([&](QWidget*, const QString&, ExportKind) {
            return std::optional<QString>(QString::fromStdString(target.string()));
        });
        find<QPushButton>("exportCSV").click();
        ASSERT_TRUE(store->error());
        EXPECT_TRUE(store->error()->starts_with("Export failed: ")) << *store->error();
        // No file is created at a refused target.
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    ::chmod(locked.c_str(), 0755);
    EXPECT_TRUE(std::filesystem::is_empty(locked)) << "no temporary file left behind";

    // The folder that is missing still refuses (the locked one no longer does).
    AppPreferences preferences = store->preferences();
    preferences.language = AppLanguage::indonesian();
    store->setPreferences(preferences);
    // Not the folder just unlocked, which takes the file now (it is the last target for an ordinary user).
    view->setSaveLocationChooser([&](QWidget*, const QString&, ExportKind) {
        // front() is the file in the missing folder, which still refuses.
        return std::optional<QString>(QString::fromStdString(refusing.front().string()));
    });
    store->setError(std::nullopt);
    find<QPushButton>("exportCSV").click();
    ASSERT_TRUE(store->error());
    // The failure prefix follows the language now in force.
    EXPECT_TRUE(store->error()->starts_with("Ekspor gagal: ")) << *store->error();
}

// An export over a file the user may not write is refused, and the alert says which file and why, in the
// user's language; the file stays as it was. (As the superuser, as whom CI runs, every file is writable:
// the export then runs as an ordinary user.)
TEST_F(TimetableViewTest, AnExportOverAReadOnlyFileSaysSoAndKeepsIt)
{
    open();
    const std::filesystem::path exports = harness.folder.path() / "exports";
    std::filesystem::create_directory(exports);
    const std::filesystem::path target = exports / "Prayer-Times.csv";
    {
        // The stream is closed at the end of the scope, so "kept\n" is written before the chmod.
        std::ofstream(target) << "kept\n";
    }
    // 0444 is read-only for owner, group and others.
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    view->setSaveLocationChooser([&](QWidget*, const QString&, ExportKind) {
        return std::optional<QString>(QString::fromStdString(target.string()));
    });
    auto exportAsTheUser = [&] {
        return storage_test::asOrdinaryUser(
            [&] {
                store->setError(std::nullopt);
                find<QPushButton>("exportCSV").click();
                // value_or turns "no error" into a visible mismatch instead of an empty optional.
                return store->error().value_or("no error");
            },
            {harness.folder.path(), exports, target});
    };
    // The message names the file by its name alone, in curly quotes.
    EXPECT_EQ(exportAsTheUser(), "Export failed: “Prayer-Times.csv” is read-only.");

    AppPreferences preferences = store->preferences();
    preferences.language = AppLanguage::indonesian();
    store->setPreferences(preferences);
    harness.settle();
    // The same refusal is given in Indonesian.
    EXPECT_EQ(exportAsTheUser(), "Ekspor gagal: “Prayer-Times.csv” hanya dapat dibaca.");
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept\n");
    // Neither the content nor the 0444 mode changed.
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                  std::filesystem::perms::others_read);
}

// A failed export is told wholly in the user's language, the system's reason included: only the path
// stays as it is. (A folder that takes no new files binds only an ordinary user: as the superuser, as whom
// CI runs, the exports run as one.)
TEST_F(TimetableViewTest, AFailedExportIsToldWhollyInTheUsersLanguage)
{
    open();
    const std::filesystem::path exports = harness.folder.path() / "exports";
    const std::filesystem::path locked = exports / "locked";
    std::filesystem::create_directories(locked);
    std::filesystem::create_directory(exports / "a folder");
    // A named pipe, which is not a regular file.
    ASSERT_EQ(::mkfifo((exports / "a pipe").c_str(), 0600), 0);
    const struct {
        // Each case gives the target, then the English and Indonesian messages; the path appears
        // unchanged in both.
        std::filesystem::path target;
        std::string english;
        std::string indonesian;
    } cases[] = {
        {exports / "missing" / "Prayer-Times.csv",
         "Export failed: Could not write " + (exports / "missing" / "Prayer-Times.csv").string()
             + ": No such file or folder.",
         "Ekspor gagal: Tidak dapat menulis " + (exports / "missing" / "Prayer-Times.csv").string()
             + ": Berkas atau folder tidak ditemukan."},
        {exports / "a folder", "Export failed: Could not write " + (exports / "a folder").string() + ": It is a folder, not a file.",
         "Ekspor gagal: Tidak dapat menulis " + (exports / "a folder").string() + ": Itu folder, bukan berkas."},
        {exports / "a pipe", "Export failed: Could not write " + (exports / "a pipe").string() + ": It is not a regular file.",
         "Ekspor gagal: Tidak dapat menulis " + (exports / "a pipe").string() + ": Itu bukan berkas biasa."},
        {locked / "Prayer-Times.csv", "Export failed: Could not create a file in " + locked.string() + ": Permission denied.",
         "Ekspor gagal: Tidak dapat membuat berkas di " + locked.string() + ": Akses ditolak."},
    };
    const auto exportAsTheUser = [&](const std::filesystem::path& target) {
        // The target is captured by value, so the chooser keeps its own copy of the path.
        view->setSaveLocationChooser([target](QWidget*, const QString&, ExportKind) {
            return std::optional<QString>(QString::fromStdString(target.string()));
        });
        ::chmod(locked.c_str(), 0555);
        const std::string told = storage_test::asOrdinaryUser(
            [&] {
                store->setError(std::nullopt);
                find<QPushButton>("exportCSV").click();
                return store->error().value_or("no error");
            },
            {harness.folder.path(), exports, locked});
        ::chmod(locked.c_str(), 0755);
        return told;
    };
    // Every case is run once in each language.
    for (const AppLanguage& language : {AppLanguage::english(), AppLanguage::indonesian()}) {
        AppPreferences preferences = store->preferences();
        preferences.language = language;
        store->setPreferences(preferences);
        harness.settle();
        for (const auto& c : cases) {
            SCOPED_TRACE(language.rawValue() + ": " + c.target.string());
            EXPECT_EQ(exportAsTheUser(c.target), language == AppLanguage::english() ? c.english : c.indonesian);
        }
    }
    // The locked folder holds no leftover file.
    EXPECT_TRUE(std::filesystem::is_empty(locked)) << "nothing left behind";
    // A failed export does not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(exports / "missing"));
}

TEST_F(TimetableViewTest, TheExportDialogOpensInTheDocumentsFolderOrElseAtHome)
{
    namespace fs = std::filesystem;
    const fs::path home = harness.folder.path() / "home";
    const fs::path config = home / ".config";
    fs::create_directories(config);
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    // HOME and XDG_CONFIG_HOME point into the harness's folder. Their old values were saved above
    // so they can be restored.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.string()));

    const struct {
        const char* name;
        const char* userDirs;  // user-dirs.dirs, or none
        const char* existing;  // a folder made under home, or none
        fs::path expected;
    } cases[] = {
        {"a translated documents folder", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumen\"\n", "Dokumen", home / "Dokumen"},
        {"a documents folder that is gone", "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n", nullptr, home},
        {"no user dirs, ~/Documents there", nullptr, "Documents", home / "Documents"},
        {"no user dirs, no ~/Documents", nullptr, nullptr, home},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no documents folder and no user-dirs file.
        for (const char* folder : {"Dokumen", "Documents"})
            fs::remove_all(home / folder);
        fs::remove(config / "user-dirs.dirs");
        if (c.userDirs)
            std::ofstream(config / "user-dirs.dirs") << c.userDirs;
        if (c.existing)
            fs::create_directory(home / c.existing);
        // A listed documents folder that exists wins. A listed folder that is gone gives home.
        // With no user-dirs file, ~/Documents is used if it exists, and home if it does not.
        EXPECT_EQ(fs::path(TimetableView::exportFolder().toStdString()), c.expected);
    }

    for (const auto& [variable, value] : {std::pair {"HOME", oldHome}, std::pair {"XDG_CONFIG_HOME", oldConfig}}) {
        // A null value means the variable was unset before the test, so it is unset again rather
        // than set to an empty string.
        if (value.isNull())
            qunsetenv(variable);
        else
            qputenv(variable, value);
    }
}

} // namespace
