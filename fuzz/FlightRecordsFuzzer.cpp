// The stored flight ("flight.v1") and the flight inside the shared widget record: any bytes, read as
// JSON and then as a saved flight and as a flight estimate. A record that reads must write and read
// back unchanged, and the plan it holds goes through the estimator, as after loading a saved flight.

#include "PrayerCore/Flight/FlightError.hpp"
#include "PrayerCore/Flight/FlightEstimate.hpp"
#include "PrayerCore/Flight/FlightPrayerEngine.hpp"
#include "PrayerCore/Records/PrayerError.hpp"
#include "PrayerCore/Flight/SavedFlight.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace PrayerCore;

template <typename Record>
void expectRoundTrip(const Record& record)
{
    // Parsed numbers are always finite, so writing cannot fail.
    const Record back = Record::fromJSON(JSON::parse(record.toJSON().dump()));
    if (!(back == record)) {
        std::abort();
    }
}

void estimate(const FlightPlan& plan)
{
    try {
        const FlightEstimate result = FlightPrayerEngine::estimate(plan);
        if (result.route.size() != 61) {
            std::abort();
        }
        for (const FlightPrayerEvent& event : result.events) {
            if (!(plan.departure <= event.date && event.date < plan.arrival)) {
                std::abort();
            }
        }
        expectRoundTrip(result);
    } catch (const FlightError&) {
    } catch (const PrayerError&) {
    }
    try {
        FlightPrayerEngine::position(plan.departure + 600, plan);
    } catch (const FlightError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const JSON json = JSON::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) {
        return 0;
    }
    try {
        const SavedFlight flight = SavedFlight::fromJSON(json);
        expectRoundTrip(flight);
        estimate(flight.plan);
    } catch (const JSONDecodingError&) {
    }
    try {
        const FlightEstimate read = FlightEstimate::fromJSON(json);
        expectRoundTrip(read);
        for (const FlightPrayerEvent& event : read.events) {
            if (event.id().empty()) {
                std::abort();
            }
            read.nextPrayer(event.date);
            read.phase(event.date);
        }
    } catch (const JSONDecodingError&) {
    }
    return 0;
}
