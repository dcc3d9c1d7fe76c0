#include "PrayerCore/Sharing/WidgetContext.hpp"

namespace PrayerCore {

namespace {

// The arrival airport holds once the instant is at or after both ends of the flight, so that a plan
// whose arrival lies before its departure never moves the user to the arrival airport early.
bool hasLanded(const std::optional<FlightEstimate>& flight, Heliq::Date at)
{
    return flight && at >= flight->plan.departure && at >= flight->plan.arrival;
}

} // namespace

Place WidgetContext::groundPlace(Heliq::Date at) const
{
    return hasLanded(flight, at) ? flight->plan.arrivalAirport.place() : place;
}

AppPreferences WidgetContext::groundPreferences(Heliq::Date at) const
{
    return hasLanded(flight, at) ? flight->plan.calculationPreferences(preferences) : preferences;
}

JSON WidgetContext::toJSON() const
{
    JSON json = JSON::object();
    json["place"] = place.toJSON("place");
    json["preferences"] = preferences.toJSON();
    json["updatedAt"] = JSONWrite::date(updatedAt, "updatedAt");
    if (flight) {
        json["flight"] = flight->toJSON("flight");
    }
    return json;
}

WidgetContext WidgetContext::fromJSON(const JSON& json)
{
    const JSONObjectReader reader(json, "");
    WidgetContext context;
    context.place = Place::fromJSON(reader.value("place"), reader.pathOf("place"));
    context.preferences = AppPreferences::fromJSON(reader.value("preferences"));
    context.updatedAt = reader.date("updatedAt");
    if (const JSON* flight = reader.optionalValue("flight")) {
        context.flight = FlightEstimate::fromJSON(*flight, reader.pathOf("flight"));
    }
    return context;
}

} // namespace PrayerCore
