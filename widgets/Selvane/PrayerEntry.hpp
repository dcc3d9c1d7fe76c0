#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Records/DailySchedule.hpp"
#include "PrayerCore/Records/PrayerEvent.hpp"
#include "PrayerCore/Sharing/WidgetContext.hpp"

#include <memory>
#include <optional>
#include <string>

namespace Selvane {

// What both widgets show from one instant on. Always one of four shapes: empty (no record), in flight
// (the record only), on the ground (record, schedule and, unless no prayer follows within today and
// tomorrow, the next prayer) or failed (record and error text).
struct PrayerEntry {
    Heliq::Date date;
    // The shared record, one immutable copy for every entry of a timeline: a record is read once per
    // request, and copying it into each of its many entries would cost memory with the square of its size.
    std::shared_ptr<const PrayerCore::WidgetContext> context;
    std::optional<PrayerCore::DailySchedule> schedule;
    std::optional<PrayerCore::PrayerEvent> next;
    std::optional<std::string> error;  // the calculation error's English description (a translation key)

    // The entry for an instant and the shared record. Never throws: a calculation error becomes the
    // failed entry.
    static PrayerEntry make(Heliq::Date date, std::shared_ptr<const PrayerCore::WidgetContext> context);
    // The same for a record of its own (copied once).
    static PrayerEntry make(Heliq::Date date, const std::optional<PrayerCore::WidgetContext>& context);
};

// Whether the record's flight is in the air at the instant: from its departure (included) until its
// arrival (excluded).
bool isAirborne(const PrayerCore::WidgetContext& context, Heliq::Date date);

} // namespace Selvane
