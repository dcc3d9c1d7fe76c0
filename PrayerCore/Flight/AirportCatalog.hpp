#pragma once

#include "PrayerCore/Flight/FlightAirport.hpp"
#include "PrayerCore/Localization/Bundle.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The fixed list of airports that flights are planned between, read from "Airports.json" in the core
// resource bundle once per process. A missing or malformed file gives an empty catalogue, silently.
namespace PrayerCore::AirportCatalog {

// One loaded catalogue and the index its search uses. The functions below share one for the whole
// process; tests build their own from a folder of their choice.
class Catalog {
public:
    // The empty catalogue.
    Catalog();
    // A catalogue of exactly these airports, in this order (nothing is dropped).
    explicit Catalog(std::vector<FlightAirport> airports);

    // The airports of "Airports.json" in the bundle: none when the file is missing, unreadable or
    // not an array of complete airport records; otherwise every record whose code is three capital
    // letters and whose place is valid, in file order.
    static Catalog load(const Bundle& bundle);
    // The same for a bundle folder; an empty catalogue when the folder does not open as a bundle.
    static Catalog load(const std::filesystem::path& bundleFolder);
    // The same for the text of such a file.
    static Catalog decode(std::string_view json);

    const std::vector<FlightAirport>& airports() const { return airports_; }
    // The first airport whose code equals `code` upper-cased (not trimmed).
    std::optional<FlightAirport> airport(std::string_view code) const;
    // At most 20 airports whose code, name, city or country contains the trimmed query, ignoring case
    // and diacritics by the rules of the current locale: an exact code match first, then by code.
    std::vector<FlightAirport> search(std::string_view query) const;

private:
    struct Field {
        std::string folded;     // lower case, diacritics removed; valid only when `indexed`
        bool indexed = false;   // the folded form decides containment exactly
    };
    struct Entry {
        Field fields[4];  // code, name, city, country
    };
    std::vector<FlightAirport> airports_;
    std::vector<Entry> entries_;
    std::vector<char32_t> foldableLetters_;  // accented letters that match their base letter, sorted
    bool plainASCII_ = false;                // the locale treats ASCII as case-insensitive plain text
};

// The process's catalogue, loaded from the core resource bundle at the first call.
const Catalog& shared();

const std::vector<FlightAirport>& airports();
std::optional<FlightAirport> airport(std::string_view code);
std::vector<FlightAirport> search(std::string_view query);

} // namespace PrayerCore::AirportCatalog
