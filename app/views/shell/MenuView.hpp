#pragma once

// Qt before the core headers: moc reads the standard headers correctly only in this order.
#include <QWidget>

#include "PrayerCore/Records/Prayer.hpp"


#include <vector>

class QPushButton;
class QVBoxLayout;

namespace Orvessa {

class AppStore;
class FlightStatusView;
class NameLabel;
class SymbolView;
class ToneLabel;

// The tray panel: the day at a glance without the main window (the place, the Hijri date, the six times,
// the next prayer with its countdown and the Qibla), or the flight card while airborne; and two buttons
// that reopen the main window or quit. 320 wide; its height follows its content.
class MenuView : public QWidget {
    Q_OBJECT

public:
    explicit MenuView(AppStore& store, QWidget* parent = nullptr);

    enum class Form { none, flight, day, empty };
    Form form() const { return form_; }

    // The panel's width.
    static constexpr int panelWidth = 320;

    // What a screen reader says as the panel opens: that it is the panel, the place and the next prayer
    // with its time (the countdown, which changes every minute, is read in the panel itself).
    QString spokenName() const;

signals:
    // "Open App": first the window with this scene identifier ("main") is to be opened, then the
    // application brought to the front.
    void openWindowRequested(const QString& identifier);
    void activateRequested();
    // "Quit": the application ends at once.
    void quitRequested();

private:
    struct TimeRow {
        PrayerCore::Prayer prayer;
        ToneLabel* title;
        ToneLabel* time;
    };

    void refresh();
    void setForm(Form form);
    QWidget* makeDayBlock();
    void refreshDay();

    AppStore& store_;
    QWidget* headerIcon_;
    NameLabel* headerName_;
    QWidget* bodySlot_;
    QVBoxLayout* bodyLayout_;
    QWidget* body_ = nullptr;
    Form form_ = Form::none;
    FlightStatusView* flightCard_ = nullptr;
    ToneLabel* emptyLine_ = nullptr;
    // the day block
    ToneLabel* hijri_ = nullptr;
    QVBoxLayout* timesLayout_ = nullptr;
    std::vector<TimeRow> rows_;
    std::vector<PrayerCore::Prayer> rowPrayers_;
    QWidget* nextDivider_ = nullptr;
    QWidget* nextLine_ = nullptr;
    QWidget* qiblaDivider_ = nullptr;
    QWidget* qiblaRow_ = nullptr;
    SymbolView* qiblaNeedle_ = nullptr;
    ToneLabel* qiblaTitle_ = nullptr;
    ToneLabel* qiblaBearing_ = nullptr;
    ToneLabel* qiblaNote_ = nullptr;
    QPushButton* openApp_;
    QPushButton* quit_;
};

} // namespace Orvessa
