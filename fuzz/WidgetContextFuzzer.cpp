// The shared widget record ("widgetContext.v1"): any bytes, read as the widget extension reads them.
// A record that reads must write and read back to the same text, and a usable one goes through what
// the widgets do with it: the ground rule at a few instants and the timeline from its update instant.

#include "PrayerCore/Sharing/SharedData.hpp"
#include "PrayerCore/Sharing/WidgetContext.hpp"
#include "PrayerCore/Sharing/WidgetTimeline.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace PrayerCore;

void useRecord(const WidgetContext& context)
{
    std::vector<Heliq::Date> instants {context.updatedAt};
    if (context.flight) {
        instants.push_back(context.flight->plan.departure);
        instants.push_back(context.flight->plan.arrival);
        instants.push_back(context.flight->plan.arrival - 1);
    }
    for (const Heliq::Date at : instants) {
        const Place place = context.groundPlace(at);
        const AppPreferences preferences = context.groundPreferences(at);
        if (context.flight && at >= context.flight->plan.departure && at >= context.flight->plan.arrival) {
            if (!(place == context.flight->plan.arrivalAirport.place()) || !preferences.adjustments.empty()) {
                std::abort();
            }
        } else if (!(place == context.place) || !(preferences == context.preferences)) {
            std::abort();
        }
    }

    const Heliq::Date from = context.updatedAt;
    const auto dates = WidgetTimeline::dates(from, context.place, context.preferences, context.flight);
    if (dates.empty() || !(dates.front() == from)) {
        std::abort();
    }
    for (std::size_t i = 1; i < dates.size(); ++i) {
        if (!(dates[i - 1] < dates[i]) || !(dates[i] < from + WidgetTimeline::window)) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    WidgetContext context;
    try {
        context = WidgetContext::fromJSON(SharedData::parseStoredJSON(bytes));
    } catch (const JSONDecodingError&) {
        return 0;
    }

    // Parsed numbers are finite and parsed texts are UTF-8, so whatever reads can be written; writing
    // it again after a second read gives the same text.
    const std::string written = SharedData::storedJSONText(context.toJSON());
    const WidgetContext again = WidgetContext::fromJSON(SharedData::parseStoredJSON(written));
    if (SharedData::storedJSONText(again.toJSON()) != written) {
        std::abort();
    }

    // Only a record with a usable place and preferences reaches the widgets' timeline.
    if (context.place.isValid() && context.preferences.isValid()) {
        useRecord(context);
    }
    return 0;
}
