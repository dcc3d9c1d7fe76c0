/*
 * Works out which prayer times begin while an aircraft flies a plan's great-circle route at
 * constant speed, where it is at a given instant, and which instant a zone's wall-clock text
 * names. estimate checks the plan, builds calculation parameters from the plan's settings at the
 * departure airport, and steps the sun's position along the route once a minute. Each threshold
 * crossing becomes a candidate start, which is then adjusted, rounded, kept only inside the
 * flight, placed on the route and sorted. A separate pass samples the route for the light-phase
 * track. Every function here is free and keeps no state between calls.
 */
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"

#include "Heliq/Qibla.hpp"
#include "PrayerCore/Flight/FlightError.hpp"
#include "PrayerCore/Flight/FlightGeometry.hpp"
#include "PrayerCore/Engine/PrayerEngine.hpp"
#include "PrayerCore/Records/PrayerError.hpp"
#include "platform/calendar/DateFormatter.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace PrayerCore::FlightPrayerEngine {

namespace {

using FlightGeometry::GeoPoint;
using FlightGeometry::RouteGeometry;
using FlightGeometry::SolarSample;

constexpr double shortestFlight = 900.0;   // seconds, allowed
constexpr double longestFlight = 86400.0;  // seconds, allowed
// One sample every 60 seconds, so a crossing is placed at the middle of its minute, within 30
// seconds of the true instant.
constexpr double samplingStep = 60.0;
// With an Isha interval, a Maghrib up to two hours before take-off can still put Isha on board.
constexpr double intervalSamplingLead = 7380.0;
// Sampling starts 180 seconds before take-off and ends 180 seconds after landing, so a crossing
// right at either end is still seen as a change between two samples.
constexpr double samplingLead = 180.0;
constexpr double samplingTail = 180.0;
// Altitude of the sun's centre used for sunrise, Maghrib and the boundary between the day and
// twilight phases.
constexpr double horizonAltitude = -0.833;
constexpr double twilightLimit = -18.0;
// An hour-angle jump this large between samples is the antimeridian of a fast east-west leg, not noon.
constexpr double dhuhrStepLimit = 30.0;
// The route track has this many intervals, which gives 61 points, both ends included.
constexpr int routeIntervals = 60;
// A wall time lies at most 26 hours from the same text read at offset 0.
constexpr double localTimeSearchLead = 93600.0;

// A crossing found while sampling, before its minute adjustment, its rounding and the in-flight
// filter are applied.
struct DetectedStart {
    Prayer prayer;
    Heliq::Date date;
};

// A NaN fails both comparisons, so it counts as no valid duration.
bool isDuration(double seconds)
{
    return seconds >= shortestFlight && seconds <= longestFlight;
}

// The route between the plan's airports; throws for an invalid airport or an antipodal route.
RouteGeometry routeOf(const FlightPlan& plan)
{
    if (!plan.departureAirport.isValid() || !plan.arrivalAirport.isValid()) {
        throw FlightError(FlightError::invalidPlan);
    }
    const auto route = FlightGeometry::routeGeometry(plan.departureAirport.latitude, plan.departureAirport.longitude,
                                                     plan.arrivalAirport.latitude, plan.arrivalAirport.longitude);
    if (!route) {
        throw FlightError(FlightError::ambiguousRoute);
    }
    return *route;
}

// The fraction of the flight at `offset` seconds after departure, within [0, 1]; 0 when undefined.
double fractionAt(double offset, double duration)
{
    // A negative offset clamps to 0 and one past the landing clamps to 1, which keeps the aircraft
    // at the departure airport before take-off and at the arrival airport after landing.
    const double f = offset / duration;
    if (std::isnan(f)) {
        return 0.0;
    }
    return std::clamp(f, 0.0, 1.0);
}

// The prayer's minute offset from the adjustments; an out-of-range enumeration value gets 0.
std::int64_t adjustmentMinutes(const Heliq::PrayerAdjustments& adjustments, Prayer prayer)
{
    switch (prayer) {
    case Prayer::fajr: return adjustments.fajr;
    case Prayer::sunrise: return adjustments.sunrise;
    case Prayer::dhuhr: return adjustments.dhuhr;
    case Prayer::asr: return adjustments.asr;
    case Prayer::maghrib: return adjustments.maghrib;
    case Prayer::isha: return adjustments.isha;
    }
    return 0;
}

// Whole seconds first, so that a start at 12:00:29.9 stays at 12:00 and one at 12:00:00.5 is not
// rounded up.
Heliq::Date rounded(Heliq::Date date, Heliq::Rounding rounding)
{
    const double t = date.secondsSince1970();
    const double whole = std::floor(t);
    switch (rounding) {
    // Example: t = 43229.9 gives whole = 43229, and (43229 + 30) / 60 = 720.98 floors to 720, so
    // the result is 43200.
    case Heliq::Rounding::nearest: return Heliq::Date::since1970(std::floor((whole + 30.0) / 60.0) * 60.0);
    // Example: 43200.5 drops to 43200, and ceil(720) stays 720, so half a second does not push the
    // start to the next minute.
    case Heliq::Rounding::up: return Heliq::Date::since1970(std::ceil(whole / 60.0) * 60.0);
    case Heliq::Rounding::none: return date;
    }
    return date;
}

// Example: −10° lies between −0.833 and −18, so it is twilight; −20° is night.
FlightLightPhase lightPhaseOf(double altitude)
{
    if (altitude >= horizonAltitude) {
        return FlightLightPhase::day;
    }
    if (altitude >= twilightLimit) {
        return FlightLightPhase::twilight;
    }
    return FlightLightPhase::night;  // also for an altitude that is not a number
}

double shadowFactor(AsrConvention asr)
{
    // The shadow-length factor that solarPosition turns into each sample's Asr altitude: 2 for
    // Hanafi, 1 otherwise.
    return asr == AsrConvention::hanafi ? 2.0 : 1.0;
}

} // namespace

const DateRange& supportedDates()
{
    // The static is built once, on first use.
    static const DateRange range {Heliq::Date::since1970(-2208988800.0), Heliq::Date::since1970(4133980799.0)};
    return range;
}

FlightEstimate estimate(const FlightPlan& plan)
{
    if (!plan.departureAirport.isValid() || !plan.arrivalAirport.isValid()) {
        throw FlightError(FlightError::invalidPlan);
    }
    // Finiteness is checked first, because contains() gives false for NaN anyway but would say
    // nothing about infinities at the range ends.
    if (!std::isfinite(plan.departure.secondsSinceReferenceDate())
        || !std::isfinite(plan.arrival.secondsSinceReferenceDate())) {
        throw FlightError(FlightError::invalidPlan);
    }
    if (!supportedDates().contains(plan.departure) || !supportedDates().contains(plan.arrival)) {
        throw FlightError(FlightError::invalidPlan);
    }
    const double duration = plan.arrival - plan.departure;
    if (!isDuration(duration)) {
        throw FlightError(FlightError::invalidPlan);
    }
    // Default preferences overlaid with the plan's own settings, so nothing the user set for the
    // ground leaks into the flight.
    const AppPreferences preferences = plan.calculationPreferences(AppPreferences());
    if (!preferences.isValid()) {
        throw PrayerError(PrayerError::invalidInput);
    }
    const Place departurePlace = plan.departureAirport.place();
    // The parameters belong to the departure day and airport; only the Isha interval is looked up
    // again for each Maghrib.
    const Heliq::CalculationParameters parameters =
        PrayerEngine::calculationParameters(preferences, plan.departure, departurePlace);
    const RouteGeometry route = routeOf(plan);

    const double factor = shadowFactor(plan.asr);
    const bool hasIshaInterval = parameters.ishaInterval > 0;
    // The angles are depressions below the horizon, so a Fajr angle of 20 becomes an altitude
    // threshold of −20°.
    const double fajrThreshold = -parameters.fajrAngle;
    const double ishaThreshold = -parameters.ishaAngle;

    std::vector<DetectedStart> starts;
    const double end = duration + samplingTail;
    // In interval mode, sampling starts about two hours early, so that a Maghrib before take-off
    // can still yield an Isha on board.
    double k = hasIshaInterval ? -intervalSamplingLead : -samplingLead;
    // The first sample is taken at the departure airport, because every offset before take-off
    // maps to fraction 0.
    SolarSample previous = FlightGeometry::solarPosition((plan.departure + k).secondsSince1970(),
                                                         route.departureLatitude, route.departureLongitude, factor);
    while (k < end) {
        // The last step is shortened so that sampling stops exactly at `end`.
        const double n = std::min(k + samplingStep, end);
        const GeoPoint point = FlightGeometry::greatCirclePoint(route, fractionAt(n, duration));
        const SolarSample current = FlightGeometry::solarPosition((plan.departure + n).secondsSince1970(),
                                                                  point.latitude, point.longitude, factor);
        const Heliq::Date middle = plan.departure + (k + n) / 2.0;

        // Each test compares the two neighbouring samples: a rising crossing for Fajr and sunrise,
        // a setting crossing for Maghrib and Isha.
        if (previous.altitude < fajrThreshold && current.altitude >= fajrThreshold) {
            starts.push_back({Prayer::fajr, middle});
        }
        if (previous.altitude < horizonAltitude && current.altitude >= horizonAltitude) {
            starts.push_back({Prayer::sunrise, middle});
        }
        // Dhuhr is the hour angle passing from negative to non-negative; a jump of 30 or more
        // means the antimeridian and is skipped.
        if (previous.hourAngle < 0.0 && current.hourAngle >= 0.0
            && current.hourAngle - previous.hourAngle < dhuhrStepLimit) {
            starts.push_back({Prayer::dhuhr, middle});
        }
        // Asr needs the sun past the meridian and above the horizon at both samples, with its
        // altitude falling through the Asr altitude.
        if (previous.hourAngle > 0.0 && current.hourAngle > 0.0 && previous.altitude > 0.0 && current.altitude > 0.0
            && previous.altitude > previous.asrAltitude && current.altitude <= current.asrAltitude) {
            starts.push_back({Prayer::asr, middle});
        }
        if (previous.altitude > horizonAltitude && current.altitude <= horizonAltitude) {
            starts.push_back({Prayer::maghrib, middle});
            if (hasIshaInterval) {
                // The interval of the Maghrib's own day: a Maghrib in Ramadan gets the Ramadan interval.
                const std::int64_t interval =
                    PrayerEngine::calculationParameters(preferences, middle, departurePlace).ishaInterval;
                // Example: an interval of 90 minutes puts Isha 5400 seconds after the Maghrib
                // midpoint.
                starts.push_back({Prayer::isha, middle + static_cast<double>(interval) * 60.0});
            }
        }
        // The angle-based Isha is only used when there is no interval, so Isha is never found
        // twice.
        if (!hasIshaInterval && previous.altitude > ishaThreshold && current.altitude <= ishaThreshold) {
            starts.push_back({Prayer::isha, middle});
        }
        previous = current;
        k = n;
    }

    FlightEstimate result;
    result.plan = plan;
    // The central angle times the earth's radius gives the great-circle distance.
    result.distanceKM = route.centralAngle * FlightGeometry::earthRadiusKM;
    const std::string routeName = plan.routeName();
    for (const DetectedStart& start : starts) {
        const double adjustment = static_cast<double>(adjustmentMinutes(parameters.adjustments, start.prayer)) * 60.0;
        // The adjustment is applied before rounding, so the rounding acts on the adjusted time.
        const Heliq::Date time = rounded(start.date + adjustment, parameters.rounding);
        // A half-open window: a start exactly at landing is left out, and so is anything in the
        // lead or tail before or after the flight.
        if (!(plan.departure <= time && time < plan.arrival)) {
            continue;
        }
        // Because the time lies inside the window, the fraction is in [0, 1) and needs no clamp.
        const GeoPoint point = FlightGeometry::greatCirclePoint(route, (time - plan.departure) / duration);
        const Place place {UUID(), routeName, point.latitude, point.longitude, "UTC"};
        // Validating a Place made at the aircraft's point rejects coordinates that the Place type
        // does not accept.
        if (!place.isValid()) {
            throw PrayerError(PrayerError::invalidInput);
        }
        const double qibla = Heliq::Qibla(Heliq::Coordinates {point.latitude, point.longitude}).direction;
        result.events.push_back({start.prayer, time, point.latitude, point.longitude, qibla});
    }
    // A stable sort by time, with ties broken by the prayer's raw value, so a Maghrib and an
    // interval Isha at the same minute come out in a fixed order.
    std::stable_sort(result.events.begin(), result.events.end(),
                     [](const FlightPrayerEvent& a, const FlightPrayerEvent& b) {
                         if (a.date != b.date) {
                             return a.date < b.date;
                         }
                         return rawValue(a.prayer) < rawValue(b.prayer);
                     });

    result.route.reserve(routeIntervals + 1);
    for (int i = 0; i <= routeIntervals; ++i) {
        const double f = static_cast<double>(i) / routeIntervals;
        // The last point is the arrival itself, not departure plus a duration rounded once more.
        const Heliq::Date instant = i == routeIntervals ? plan.arrival : plan.departure + duration * f;
        const GeoPoint point = FlightGeometry::greatCirclePoint(route, f);
        // Each route point's phase comes from the sun's altitude at that point and instant, with
        // the same thresholds as lightPhaseOf.
        const double altitude =
            FlightGeometry::solarPosition(instant.secondsSince1970(), point.latitude, point.longitude, factor).altitude;
        result.route.push_back({instant, point.latitude, point.longitude, altitude, lightPhaseOf(altitude)});
    }
    return result;
}

Place position(Heliq::Date at, const FlightPlan& plan)
{
    // Unlike estimate, this does not check the airports before routeOf, which throws invalidPlan
    // for them itself.
    if (!std::isfinite(at.secondsSinceReferenceDate())) {
        throw FlightError(FlightError::invalidPlan);
    }
    if (!supportedDates().contains(plan.departure) || !supportedDates().contains(plan.arrival)) {
        throw FlightError(FlightError::invalidPlan);
    }
    const double duration = plan.arrival - plan.departure;
    if (!std::isfinite(duration) || !isDuration(duration)) {
        throw FlightError(FlightError::invalidPlan);
    }
    const RouteGeometry route = routeOf(plan);
    // The fraction clamps, so any finite instant gives a point on the route, including instants
    // before take-off or after landing.
    const GeoPoint point = FlightGeometry::greatCirclePoint(route, fractionAt(at - plan.departure, duration));
    return Place {UUID::random(), plan.routeName(), point.latitude, point.longitude, "UTC"};
}

Heliq::Date date(std::string_view local, std::string_view timeZoneID, platform::RepeatedTimePolicy repeatedTime)
{
    const auto zone = platform::TimeZone::named(timeZoneID);
    if (!zone) {
        throw FlightError(FlightError::invalidLocalTime);
    }
    // Exactly "dddd-dd-ddTdd:dd", with ASCII digits only.
    constexpr std::string_view shape = "0000-00-00T00:00";
    // The length check comes first, so the loop below can index `local` safely.
    if (local.size() != shape.size()) {
        throw FlightError(FlightError::invalidLocalTime);
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool wantsDigit = shape[i] == '0';
        const bool isDigit = local[i] >= '0' && local[i] <= '9';
        if (wantsDigit ? !isDigit : local[i] != shape[i]) {
            throw FlightError(FlightError::invalidLocalTime);
        }
    }

    // The text is parsed first without the target zone, just to turn its fields into a definite
    // instant.
    auto formatter = platform::DateFormatter::posix("yyyy-MM-dd'T'HH:mm");
    if (!formatter) {
        throw FlightError(FlightError::invalidLocalTime);
    }
    const auto parsed = formatter->parse(local);
    // Formatting the parsed instant again must give the text back: that rejects dates that do not
    // exist, such as the 30th of February.
    if (!parsed || formatter->format(*parsed) != std::string(local)) {
        throw FlightError(FlightError::invalidLocalTime);
    }
    // Reading the parsed instant's fields back in GMT gives exactly the numbers written in the
    // text, which then become the components to search for.
    const auto fields = platform::Calendar::gregorianGMT().components(*parsed);
    if (!fields) {
        throw FlightError(FlightError::invalidLocalTime);
    }
    Heliq::DateComponents matching;
    matching.year = fields->year;
    matching.month = fields->month;
    matching.day = fields->day;
    matching.hour = fields->hour;
    matching.minute = fields->minute;
    const auto found =
        platform::Calendar::gregorian(*zone).nextDate(*parsed - localTimeSearchLead, matching, repeatedTime);
    if (!found) {
        throw FlightError(FlightError::invalidLocalTime);
    }
    // The zone's clocks must show exactly that text at the instant found: a wall time skipped when
    // daylight-saving time begins has no instant of its own.
    formatter->setTimeZone(*zone);
    if (formatter->format(*found) != std::string(local)) {
        throw FlightError(FlightError::invalidLocalTime);
    }
    return *found;
}

} // namespace PrayerCore::FlightPrayerEngine
