#pragma once

#include "PrayerCore/Records/AppPreferences.hpp"
#include "PrayerCore/Records/Place.hpp"

#include <optional>
#include <string>
#include <vector>

// How a place reads on screen when other places share its name: two saved "Bandung, West Java,
// Indonesia" must not look (or sound) like one place. Only what is shown changes; the stored name stays
// as it is, so settings and exports keep it.
namespace PrayerCore::PlaceNames {

// Whether `saved` stands for the same place as `candidate`: both coordinates less than 0.0001 degrees
// apart (a NaN difference never is) and the same zone identifier. Names and identifiers are not compared;
// longitudes are not wrapped at ±180.
bool isSamePlace(const Place& saved, const Place& candidate);

// A place's text, and the coordinates that tell it from other places whose text reads the same.
struct ShownName {
    std::string name;                        // the text the place is known by, unchanged
    std::optional<std::string> coordinates;  // "-6.92, 107.61"; none where the text alone reads apart

    // "name · coordinates", or the name alone: for what is seen.
    std::string text() const;
    // What text() adds to the name (" · coordinates", or nothing): a line too short for the whole text
    // keeps this and shortens the name.
    std::string distinction() const;
    // "name, coordinates", or the name alone: for what a screen reader says.
    std::string spoken() const;
};

// For each of `places`, its label (labels[i], one per place) with the coordinates it needs: none where
// no other place's label reads the same, two decimals where that tells them apart, four where even those
// coincide. Invisible format characters (zero-width spaces, direction marks) do not make labels differ.
// Entries that are the same place (isSamePlace) are one place here and never need telling apart.
std::vector<ShownName> readApart(const std::vector<Place>& places, const std::vector<std::string>& labels);

// How `place` reads among `others` (it may be one of them), compared by name. A place that is the same
// place as one of `others` reads with that one's coordinates, so that it reads exactly as that entry does.
ShownName shown(const Place& place, const std::vector<Place>& others);
// The same among the places the user keeps: the saved places and the manual place.
ShownName shown(const Place& place, const AppPreferences& preferences);

} // namespace PrayerCore::PlaceNames
