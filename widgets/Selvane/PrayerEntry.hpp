#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Records/DailySchedule.hpp"
#include "PrayerCore/Records/PrayerEvent.hpp"
#include "PrayerCore/Sharing/WidgetContext.hpp"

#include <optional>
#include <string>

namespace Selvane {

// What both widgets show from one instant on. Always one of four shapes: empty (no record), in flight
// (the record only), on the ground (record, schedule and, unless no prayer follows within today and
// tomorrow, the next prayer) or failed (record and error text).
struct PrayerEntry {
    Heliq::Date date;
    std::optional<PrayerCore::WidgetContext> context;
    std::optional<PrayerCore::DailySchedule> schedule;
    std::optional<PrayerCore::PrayerEvent> next;
    std::optional<std::string> error;  // the calculation error's English description (a translation key)

    // The entry for an instant and the shared record. Never throws: a calculation error becomes the
    // failed entry.
    static PrayerEntry make(Heliq::Date date, const std::optional<PrayerCore::WidgetContext>& context);
};

// Whether the record's flight is in the air at the instant: from its departure (included) until its
// arrival (excluded).
bool isAirborne(const PrayerCore::WidgetContext& context, Heliq::Date date);

} // namespace Selvane
