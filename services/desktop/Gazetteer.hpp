#pragma once

#include "services/interfaces/Geocoder.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What opening or reading a gazetteer file that is missing, truncated or damaged throws.
class GazetteerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The offline list of populated places (GeoNames' cities500: about 200,000 places with their other names
// in many languages and scripts), read from the file that tools/gazetteer/generate.mjs writes. The file is
// mapped into memory and read where it lies: opening checks its checksum and its structure, and nothing is
// copied out of it but the places a lookup returns.
//
// Names are compared folded (foldForSearch): "München", "munchen" and "MÜNCHEN" are one name.
//
// A place found comes as a placemark with its name (also its locality), its first-level region (state,
// province: `administrativeArea`, as GeoNames names it, when the data has one), its country, coordinates
// and time zone.
//
// Threading: a const Gazetteer may be used from any one thread at a time; lookups do not change it.
class Gazetteer {
public:
    // At most this many places answer one search.
    static constexpr std::size_t searchLimit = 20;
    // A fix farther than this from every place gets no name.
    static constexpr double nearestLimitKm = 50.0;
    // Longer search text matches no name (the file keeps no name longer than 200 bytes).
    static constexpr std::size_t longestQuery = 512;

    // Maps and checks the file. Throws GazetteerError when it is missing, unreadable, of another format
    // version, or damaged.
    explicit Gazetteer(const std::filesystem::path& file);
    ~Gazetteer();
    Gazetteer(const Gazetteer&) = delete;
    Gazetteer& operator=(const Gazetteer&) = delete;

    // The places whose name, or one of whose other names, is the query or starts with it, ignoring case,
    // accents and other marks; best first: whole names before prefixes, then the most populous. "City,
    // Country" and "City Country" keep the places of the countries whose English name, name in `locale`
    // (an ICU locale identifier such as "id_ID") or two-letter code is the part after the city. Countries
    // are named in `locale`. Empty, blank, overlong or ill-formed (not UTF-8) text finds nothing. Throws
    // GazetteerError when the index turns out damaged.
    std::vector<Placemark> search(std::string_view query, const std::string& locale) const;

    // The populated place nearest to the coordinate (degrees) by great-circle distance, if one lies within
    // nearestLimitKm; districts of bigger places do not count. Its country is named in English.
    std::optional<Placemark> nearest(double latitude, double longitude) const;

    std::size_t placeCount() const;

    // The text as the index compares names: compatibility-decomposed, without non-spacing and enclosing
    // marks and without invisible format characters (zero-width space and joiners, direction marks and
    // isolates, the byte-order mark), lower case with "ß" as "ss" and final sigma as sigma, every run of
    // white space and dashes one space, no space at the ends, composed. None for text that is not UTF-8.
    static std::optional<std::string> foldForSearch(std::string_view text);

private:
    struct Mapping;
    struct Candidate;
    class Best;
    struct PlaceRecord {
        std::int32_t latitudeE5;
        std::int32_t longitudeE5;
        std::uint32_t population;
        std::uint32_t nameOffset;
        std::uint16_t zone;
        std::uint8_t country;
        bool section;         // a district of a bigger place
        std::uint16_t region; // 1 + its number in the region names; 0 for none
    };

    PlaceRecord place(std::uint32_t index) const;
    std::string_view text(std::uint32_t offset) const;
    std::string countryCode(std::uint8_t country) const;
    Placemark placemark(std::uint32_t index, const std::string& locale) const;
    void collect(std::string_view key, const std::vector<bool>* countries, Best& best) const;
    std::vector<bool> countriesNamed(std::string_view folded, const std::string& locale) const;
    const std::map<std::string, std::vector<std::uint8_t>>& countryNames(const std::string& locale) const;

    std::unique_ptr<Mapping> mapping_;
    // Folded country names and codes per locale, built on first use.
    mutable std::map<std::string, std::map<std::string, std::vector<std::uint8_t>>> countryNames_;
};

} // namespace platform
