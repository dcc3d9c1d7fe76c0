#pragma once

// Qt before the rest: moc cannot read <compare> unless Qt's headers came first.
#include <QString>
#include <QWidget>

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Records/AppPreferences.hpp"
#include "PrayerCore/Records/DailySchedule.hpp"
#include "PrayerCore/Records/Place.hpp"
#include "PrayerCore/Records/TimetableCalendar.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QStackedLayout;
class QTableWidget;
class QToolButton;

namespace Orvessa {

class AppStore;
class CalculationNote;
class NameLabel;

// The timetable: the days of one Gregorian or Hijri month with month navigation, or (`ramadanOnly`) every
// day of the current or coming Ramadan with an Imsak column and, during Ramadan, today's Imsak, Fajr and
// Maghrib. The days come from the prayer engine for the store's place and preferences in use and can be
// exported as a CSV or iCalendar file. Without a place the screen is the location prompt.
class TimetableView final : public QWidget {
    Q_OBJECT

public:
    enum class ExportKind { csv, ics };
    // Asks where to save an export: the proposed file name and the kind in, the chosen path out (none when
    // the user cancels). The default asks with a save dialog; tests give a path without one.
    using SaveLocationChooser =
        std::function<std::optional<QString>(QWidget* parent, const QString& proposedName, ExportKind kind)>;

    // `month`: an instant inside the month to show first; the store's current instant when none is given.
    TimetableView(AppStore& store, bool ramadanOnly, std::optional<Heliq::Date> month = std::nullopt,
                  QWidget* parent = nullptr);

    static Heliq::Date monthState(std::optional<Heliq::Date> month, const AppStore& store);

    bool ramadanOnly() const { return ramadanOnly_; }
    Heliq::Date month() const { return month_; }
    const std::vector<PrayerCore::DailySchedule>& schedules() const { return schedules_; }
    PrayerCore::TimetableCalendar calendarType() const { return calendarType_; }

    // Computes the days shown again; an engine failure empties the list and shows its text in the alert.
    void reloadSchedules();
    // The Hijri month of the first day (Ramadan and Hijri months), else the Gregorian month of `month`.
    std::string monthTitle() const;
    // One month back (-1) or forward (+1), in the calendar shown; a Hijri month keeps the display
    // adjustment out of the month arithmetic.
    void shiftMonth(int delta);
    // Back to the month containing the store's current instant.
    void showThisMonth();
    // What the calendar picker does: a change of calendar starts again at the current month.
    void setCalendarType(PrayerCore::TimetableCalendar calendarType);
    // The shown Hijri day of the month of the schedule's daytime.
    std::int64_t hijriDayNumber(const PrayerCore::DailySchedule& schedule) const;

    // The translated file name offered for an export, with its extension.
    std::string proposedExportName(ExportKind kind) const;
    // Asks for a location and writes the days shown there, replacing the file whole or not at all.
    void exportTimetable(ExportKind kind);
    void setSaveLocationChooser(SaveLocationChooser chooser) { chooser_ = std::move(chooser); }
    static std::optional<QString> askWithSaveDialog(QWidget* parent, const QString& proposedName, ExportKind kind);
    // Where the save dialog opens: the user's documents folder (XDG user dirs), or the home folder when
    // there is none.
    static QString exportFolder();

protected:
    void showEvent(QShowEvent* event) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitColumns();
    void build();
    void storeChanged();
    void updateTexts();
    void rebuildGrid();
    void updateHighlight();
    void updateBanner();
    PrayerCore::AppPreferences effectivePreferences() const;

    AppStore& store_;
    const bool ramadanOnly_;
    Heliq::Date month_;
    std::vector<PrayerCore::DailySchedule> schedules_;
    PrayerCore::TimetableCalendar calendarType_ = PrayerCore::TimetableCalendar::gregorian;
    SaveLocationChooser chooser_ = &TimetableView::askWithSaveDialog;

    // what the last store change showed, for the change handlers
    std::optional<PrayerCore::Place> seenPlace_;
    PrayerCore::AppPreferences seenPreferences_;
    int highlightedRow_ = -1;
    bool updating_ = false;

    QStackedLayout* pages_ = nullptr;
    QWidget* prompt_ = nullptr;
    QWidget* content_ = nullptr;
    QLabel* title_ = nullptr;
    NameLabel* placeLine_ = nullptr;
    QWidget* navigation_ = nullptr;
    QToolButton* previous_ = nullptr;
    QPushButton* thisMonth_ = nullptr;
    QToolButton* next_ = nullptr;
    QWidget* picker_ = nullptr;
    QButtonGroup* pickerGroup_ = nullptr;
    QPushButton* gregorian_ = nullptr;
    QPushButton* hijri_ = nullptr;
    QLabel* hijriCaption_ = nullptr;
    QLabel* fastingNote_ = nullptr;
    QFrame* banner_ = nullptr;
    QLabel* bannerLabels_[3] = {};
    QLabel* bannerTimes_[3] = {};
    QLabel* ramadanCaption_ = nullptr;
    QTableWidget* grid_ = nullptr;
    // Each column's width for its contents; the grid spreads what is left of its width over them.
    std::vector<int> naturalWidths_;
    CalculationNote* note_ = nullptr;
    QPushButton* exportCSV_ = nullptr;
    QPushButton* exportICS_ = nullptr;
    QLabel* exportCaption_ = nullptr;
};

} // namespace Orvessa
