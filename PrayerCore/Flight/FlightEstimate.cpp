/*
 * Answers questions about one estimate and stores it: phase compares an instant with the plan's
 * departure and arrival, nextPrayer scans the events, and toJSON and fromJSON write and read the
 * record, naming each element by a path such as "events[2]" so an error points at the failing
 * item.
 */
#include "PrayerCore/Flight/FlightEstimate.hpp"

namespace PrayerCore {

namespace {

std::string pathOf(const std::string& path, const char* key)
{
    return path.empty() ? std::string(key) : path + "." + key;
}

// With arrayPath "estimate.route" and index 3 the result is "estimate.route[3]".
std::string elementPath(const std::string& arrayPath, std::size_t index)
{
    std::string path = arrayPath;
    path += '[';
    path += std::to_string(index);
    path += ']';
    return path;
}

} // namespace

FlightPhase FlightEstimate::phase(Heliq::Date at) const
{
    // Both bounds are half-open: an instant equal to the departure is airborne, one equal to the
    // arrival is arrived.
    if (at < plan.departure) {
        return FlightPhase::beforeDeparture;
    }
    if (at < plan.arrival) {
        return FlightPhase::airborne;
    }
    return FlightPhase::arrived;
}

std::optional<FlightPrayerEvent> FlightEstimate::nextPrayer(Heliq::Date after) const
{
    // The first match in list order is the earliest only because the events are kept ascending by
    // date.
    for (const FlightPrayerEvent& event : events) {
        if (event.prayer != Prayer::sunrise && event.date > after) {
            return event;
        }
    }
    return std::nullopt;
}

JSON FlightEstimate::toJSON(const std::string& path) const
{
    JSON json = JSON::object();
    json["plan"] = plan.toJSON(pathOf(path, "plan"));
    json["distanceKM"] = JSONWrite::number(distanceKM, pathOf(path, "distanceKM"));
    JSON eventList = JSON::array();
    for (std::size_t i = 0; i < events.size(); ++i) {
        eventList.push_back(events[i].toJSON(elementPath(pathOf(path, "events"), i)));
    }
    json["events"] = std::move(eventList);
    JSON routeList = JSON::array();
    for (std::size_t i = 0; i < route.size(); ++i) {
        routeList.push_back(route[i].toJSON(elementPath(pathOf(path, "route"), i)));
    }
    json["route"] = std::move(routeList);
    return json;
}

FlightEstimate FlightEstimate::fromJSON(const JSON& json, const std::string& path)
{
    const JSONObjectReader reader(json, path);
    FlightEstimate estimate;
    estimate.plan = FlightPlan::fromJSON(reader.value("plan"), reader.pathOf("plan"));
    estimate.distanceKM = reader.number("distanceKM");
    const JSON& eventList = reader.array("events");
    estimate.events.reserve(eventList.size());
    for (std::size_t i = 0; i < eventList.size(); ++i) {
        estimate.events.push_back(FlightPrayerEvent::fromJSON(eventList[i], elementPath(reader.pathOf("events"), i)));
    }
    const JSON& routeList = reader.array("route");
    // The size is checked before any point is decoded, so an oversized route fails without reading
    // its elements; the events list has no such limit.
    if (routeList.size() > maximumRoutePoints) {
        throw JSONDecodingError(JSONDecodingError::dataCorrupted, reader.pathOf("route"),
                                "more than " + std::to_string(maximumRoutePoints) + " route points");
    }
    estimate.route.reserve(routeList.size());
    for (std::size_t i = 0; i < routeList.size(); ++i) {
        estimate.route.push_back(FlightRoutePoint::fromJSON(routeList[i], elementPath(reader.pathOf("route"), i)));
    }
    return estimate;
}

} // namespace PrayerCore
