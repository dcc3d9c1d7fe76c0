#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Sharing/WidgetContext.hpp"

#include <functional>
#include <optional>

namespace Selvane {

// Where the providers and the gallery texts read the time and the shared record. Every request reads
// both anew; the extension keeps nothing between requests.
struct WidgetDataSource {
    std::function<Heliq::Date()> now;
    std::function<std::optional<PrayerCore::WidgetContext>()> readRecord;

    // The wall clock and the record in the App Group that the extension's own Info.plist names (the
    // extension's bundle folder is the one that holds this code, not the host's).
    static WidgetDataSource live();
};

} // namespace Selvane
