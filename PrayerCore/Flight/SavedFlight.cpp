/*
 * Writes a saved flight as a nested plan object plus a flag, and reads it back; the plan's own
 * coder handles its fields and any failures inside them.
 */
#include "PrayerCore/Flight/SavedFlight.hpp"

namespace PrayerCore {

JSON SavedFlight::toJSON(const std::string& path) const
{
    JSON json = JSON::object();
    // The nested path is "plan" at the top level or "<path>.plan", so plan errors point into the
    // right object.
    json["plan"] = plan.toJSON(path.empty() ? std::string("plan") : path + ".plan");
    json["isActive"] = isActive;
    return json;
}

SavedFlight SavedFlight::fromJSON(const JSON& json, const std::string& path)
{
    const JSONObjectReader reader(json, path);
    SavedFlight flight;
    flight.plan = FlightPlan::fromJSON(reader.value("plan"), reader.pathOf("plan"));
    flight.isActive = reader.boolean("isActive");
    return flight;
}

} // namespace PrayerCore
