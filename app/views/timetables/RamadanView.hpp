#pragma once

#include <QWidget>

namespace Orvessa {

class AppStore;
class TimetableView;

// The Ramadan section: the timetable of the current or coming Ramadan, with its Imsak column and banner.
class RamadanView final : public QWidget {
    Q_OBJECT

public:
    explicit RamadanView(AppStore& store, QWidget* parent = nullptr);

    TimetableView& timetable() const { return *timetable_; }

private:
    TimetableView* timetable_;
};

} // namespace Orvessa
