// The airport catalogue ("Airports.json"): any bytes read as the catalogue. Every airport kept is a valid
// one, finding by code finds it, and searches stay within their limit with an exact code first.

#include "PrayerCore/Flight/AirportCatalog.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace PrayerCore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const AirportCatalog::Catalog catalog = AirportCatalog::Catalog::decode(bytes);

    for (const FlightAirport& airport : catalog.airports()) {
        if (!airport.isValid()) {
            std::abort();
        }
        const auto found = catalog.airport(airport.code);
        if (!found || found->code != airport.code) {
            std::abort();
        }
        const auto results = catalog.search(airport.code);
        if (results.empty() || results.size() > 20 || results.front().code != airport.code) {
            std::abort();
        }
        // Texts from the file as queries, as someone typing a city would.
        for (const std::string* text : {&airport.name, &airport.city, &airport.country}) {
            if (catalog.search(*text).size() > 20) {
                std::abort();
            }
        }
    }
    // The whole input as a query too: any bytes a search field could hand over.
    if (catalog.search(bytes).size() > 20) {
        std::abort();
    }
    return 0;
}
