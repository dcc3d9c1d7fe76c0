/*
 * Fills this widget edge to edge with a single TimetableView in Ramadan-only mode, starting at the
 * store's current instant, and keeps it for the accessor.
 */
#include "app/views/timetables/RamadanView.hpp"

#include "app/views/timetables/TimetableView.hpp"

#include <QVBoxLayout>

namespace Orvessa {

RamadanView::RamadanView(AppStore& store, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    timetable_ = new TimetableView(store, true, std::nullopt, this);
    timetable_->setObjectName("ramadanTimetable");
    layout->addWidget(timetable_);
}

} // namespace Orvessa
