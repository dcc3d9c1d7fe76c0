#include "PrayerCore/Sharing/WidgetContext.hpp"

#include <exception>
#include <optional>
#include <string>
#include <vector>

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

namespace {

// Counts the elements of the array at "flight"."route" of the top-level object while the text is
// scanned, and stops the scan as soon as there are too many.
class RouteCounter final : public nlohmann::json_sax<JSON> {
public:
    bool tooMany() const { return tooMany_; }

    bool null() override { return element(); }
    bool boolean(bool) override { return element(); }
    bool number_integer(number_integer_t) override { return element(); }
    bool number_unsigned(number_unsigned_t) override { return element(); }
    bool number_float(number_float_t, const string_t&) override { return element(); }
    bool string(string_t&) override { return element(); }
    bool binary(binary_t&) override { return element(); }
    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override
    {
        key_ = name;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool element()
    {
        if (routeDepth_ && path_.size() == *routeDepth_ && ++count_ > FlightEstimate::maximumRoutePoints) {
            tooMany_ = true;
        }
        return !tooMany_;
    }
    bool open(bool array)
    {
        if (!element()) {
            return false;
        }
        path_.push_back(std::move(key_));
        key_.clear();
        if (array && path_.size() == 3 && path_[1] == "flight" && path_[2] == "route") {
            routeDepth_ = path_.size();
            count_ = 0;
        }
        return true;
    }
    bool close()
    {
        if (routeDepth_ && path_.size() == *routeDepth_) {
            routeDepth_.reset();
        }
        if (!path_.empty()) {
            path_.pop_back();
        }
        return true;
    }

    std::vector<std::string> path_;
    std::string key_;
    std::optional<std::size_t> routeDepth_;
    std::size_t count_ = 0;
    bool tooMany_ = false;
};

} // namespace

bool WidgetContext::routeWithinLimit(std::string_view text)
{
    RouteCounter counter;
    try {
        JSON::sax_parse(text.begin(), text.end(), &counter);
    } catch (const std::exception&) {
        // Text that is not JSON at all is for the full reading to report.
    }
    return !counter.tooMany();
}

} // namespace PrayerCore
