#pragma once

// Qt before the core headers: moc reads the standard headers correctly only in this order.
#include <QWidget>

#include "PrayerCore/Records/Prayer.hpp"


#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace Orvessa {

class AppStore;
class CalculationNote;
class FlightStatusView;
class NameLabel;
class SymbolView;
class ToneLabel;

// The Today section: the day's prayers at the place in use with the next prayer and its countdown; the
// flight card alone while a flight is airborne; the location prompt when there is no place or schedule.
//
// The screen switches between these three forms only when the store says so. Within the day's form the
// widgets are made once per day and the periodic tick only changes the texts that depend on the time.
class TodayView : public QWidget {
    Q_OBJECT

public:
    explicit TodayView(AppStore& store, QWidget* parent = nullptr);

    enum class Form { none, flight, prompt, day };
    Form form() const { return form_; }

    // The symbol of a prayer's row.
    static const char* symbolName(PrayerCore::Prayer prayer);

private:
    struct PrayerRow {
        PrayerCore::Prayer prayer;
        ToneLabel* title;
        ToneLabel* time;
        ToneLabel* sunEvent;
    };

    void refresh();
    void setForm(Form form);
    QWidget* makeScrolling(QWidget* inner, bool centred);
    QWidget* makeDayColumn();
    void refreshDay();
    void rebuildRows();

    AppStore& store_;
    QVBoxLayout* layout_;
    Form form_ = Form::none;
    QWidget* content_ = nullptr;
    FlightStatusView* airborneCard_ = nullptr;

    // the day's form
    QVBoxLayout* dayColumn_ = nullptr;
    FlightStatusView* flightCard_ = nullptr;
    NameLabel* placeName_ = nullptr;
    ToneLabel* dateLine_ = nullptr;
    ToneLabel* hijriLine_ = nullptr;
    QWidget* nextCard_ = nullptr;
    ToneLabel* nextTitle_ = nullptr;
    ToneLabel* nextTime_ = nullptr;
    ToneLabel* nextCountdown_ = nullptr;
    ToneLabel* nextCaption_ = nullptr;
    QWidget* rowsBox_ = nullptr;
    std::vector<PrayerRow> rows_;
    std::vector<PrayerCore::Prayer> rowPrayers_;
    CalculationNote* note_ = nullptr;
    ToneLabel* locationLine_ = nullptr;
    SymbolView* reminderSymbol_ = nullptr;
    ToneLabel* reminderLine_ = nullptr;
    ToneLabel* hijriNote_ = nullptr;
};

} // namespace Orvessa
