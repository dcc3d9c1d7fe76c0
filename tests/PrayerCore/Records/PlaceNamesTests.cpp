// How a place reads among the places the user keeps: places of one name read apart by their coordinates,
// and a place that stands for a saved one reads exactly as that one does.
#include "PrayerCore/Records/PlaceNames.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PrayerCore;

namespace {

Place place(std::string name, double latitude, double longitude, std::string zone = "Asia/Jakarta")
{
    return Place {UUID::random(), std::move(name), latitude, longitude, std::move(zone)};
}

const std::string westJava = "Bandung, West Java, Indonesia";

} // namespace

TEST(PlaceNames, TwinsReadApartByTheirCoordinatesAndNothingElseChanges)
{
    const Place bandung = place(westJava, -6.92222, 107.60694);
    const Place garut = place(westJava, -7.3993, 108.2607);
    const Place here = place("Current location", -6.2088, 106.8456);
    // Half a hundredth apart on the rounding line: a copy within a ten-thousandth could round the other way.
    const Place onTheLine = place(westJava, -6.925004, 107.60694);
    const Place nearOnTheLine = place(westJava, -6.924996, 107.60694);
    struct Case {
        const char* what;
        Place place;
        std::vector<Place> others;
        std::string text;
        std::string spoken;
    };
    const Case cases[] = {
        {"no twin", bandung, {place("Bandung, East Java, Indonesia", -8.1676, 111.7844), place("Jakarta", -6.2088, 106.8456), bandung},
         westJava, westJava},
        {"alone among none", here, {}, "Current location", "Current location"},
        {"twins apart at two decimals", bandung, {bandung, garut}, westJava + " · -6.92, 107.61",
         westJava + ", -6.92, 107.61"},
        {"the other twin", garut, {bandung, garut}, westJava + " · -7.40, 108.26", westJava + ", -7.40, 108.26"},
        {"twins equal at two decimals", place("Springfield", 39.801, -89.643, "America/Chicago"),
         {place("Springfield", 39.804, -89.644, "America/Chicago")}, "Springfield · 39.8010, -89.6430",
         "Springfield, 39.8010, -89.6430"},
        {"a twin in another zone still shares the name", place("Springfield", 42.10148, -72.58981, "America/New_York"),
         {place("Springfield", 39.801, -89.643, "America/Chicago")}, "Springfield · 42.10, -72.59",
         "Springfield, 42.10, -72.59"},
        {"an invisible character makes no other name", place("Spring\u200Bfield", 40.0, -74.0),
         {place("Springfield", 39.801, -89.643)}, "Spring\u200Bfield · 40.00, -74.00",
         "Spring\u200Bfield, 40.00, -74.00"},
        // The manual place is a copy of the first saved Bandung made from a new search: not a third twin,
        // so the saved ones need no more than two decimals, and it reads as the saved entry does.
        {"the same place as a saved one", place(westJava, -6.92225, 107.60691), {bandung, garut},
         westJava + " · -6.92, 107.61", westJava + ", -6.92, 107.61"},
        {"a saved one beside a copy of itself", bandung, {bandung, garut, place(westJava, -6.92225, 107.60691)},
         westJava + " · -6.92, 107.61", westJava + ", -6.92, 107.61"},
        {"the same place rounds as the saved one", nearOnTheLine, {onTheLine, garut}, westJava + " · -6.93, 107.61",
         westJava + ", -6.93, 107.61"},
        {"the same place under another name", place("Home", -6.92225, 107.60691), {bandung, garut}, "Home", "Home"},
        {"the system place beside a saved twin", here, {place("Current location", -6.9175, 107.6191)},
         "Current location · -6.21, 106.85", "Current location, -6.21, 106.85"},
        {"the system place where it was saved", place("Current location", -6.20885, 106.84555),
         {here}, "Current location", "Current location"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlaceNames::ShownName shown = PlaceNames::shown(c.place, c.others);
        EXPECT_EQ(shown.name, c.place.name) << "the stored name is never changed";
        EXPECT_EQ(shown.text(), c.text);
        EXPECT_EQ(shown.spoken(), c.spoken);
    }
}

TEST(PlaceNames, TheManualPlaceCountsBesideTheSavedOnes)
{
    const Place bandung = place(westJava, -6.92222, 107.60694);
    const Place garut = place(westJava, -7.3993, 108.2607);
    AppPreferences preferences;
    preferences.savedPlaces = {bandung};
    EXPECT_EQ(PlaceNames::shown(bandung, preferences).text(), westJava);
    // A place in use that was removed from the list still tells the saved twin apart.
    preferences.manualPlace = garut;
    EXPECT_EQ(PlaceNames::shown(bandung, preferences).text(), westJava + " · -6.92, 107.61");
    EXPECT_EQ(PlaceNames::shown(garut, preferences).text(), westJava + " · -7.40, 108.26");
}
