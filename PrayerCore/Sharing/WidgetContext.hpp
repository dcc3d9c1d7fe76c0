#pragma once

#include "Heliq/DateUtilities/Date.hpp"
#include "PrayerCore/Records/AppPreferences.hpp"
#include "PrayerCore/Flight/FlightEstimate.hpp"
#include "PrayerCore/Records/JSONCoding.hpp"
#include "PrayerCore/Records/Place.hpp"

#include <optional>
#include <string_view>

namespace PrayerCore {

// The record the application shares with its widgets: what the widgets need to draw the same day as
// the application, without computing anything the application has not decided.
struct WidgetContext {
    Place place;                // the selected place (with a flight and no selected place, the departure airport's)
    AppPreferences preferences; // the user's own preferences, never the flight-adjusted ones
    Heliq::Date updatedAt;      // the last location fix, or the write when there is none
    std::optional<FlightEstimate> flight;  // the active flight; none when flight mode is off

    // The place that holds on the ground at `at`: the arrival airport once the flight has both departed
    // and arrived (the arrival instant itself included), otherwise `place`.
    Place groundPlace(Heliq::Date at) const;
    // The preferences that go with groundPlace(at): after the flight the plan's calculation settings on
    // top of `preferences`, otherwise `preferences`.
    AppPreferences groundPreferences(Heliq::Date at) const;

    // Keys "place", "preferences", "updatedAt" and "flight" in this order; no "flight" key without a
    // flight. Fails with JSONEncodingError for a number that JSON cannot hold.
    JSON toJSON() const;
    // The first three keys are required and read strictly; "flight" may be missing or null. A present
    // flight that does not read fails the whole record. Fails with JSONDecodingError. Nothing is validated.
    static WidgetContext fromJSON(const JSON& json);
    // Whether the record's text may be read whole: false when its flight route holds more points than
    // FlightEstimate::maximumRoutePoints (such a record does not read anyway). Looks through the text
    // without building it, so that a hostile record costs no more memory than its own bytes.
    static bool routeWithinLimit(std::string_view text);
};

} // namespace PrayerCore
