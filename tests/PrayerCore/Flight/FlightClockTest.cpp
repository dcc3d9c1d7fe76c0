// Flight times in UTC and in the two airports' zones, in the user's clock format and language.

#include "PrayerCore/Flight/FlightClock.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace PrayerCore;

namespace {

// Builds a new plan on each call, so a test can change its copy without affecting others.
FlightPlan jakartaToNewYork()
{
    FlightPlan plan;
    plan.departureAirport = {"CGK", "Soekarno-Hatta", "Jakarta", "Indonesia", -6.12557, 106.6559, "Asia/Jakarta"};
    plan.arrivalAirport = {"JFK", "John F. Kennedy", "New York", "United States", 40.6413, -73.7781, "America/New_York"};
    return plan;
}

// 2025-06-15 13:05 UTC.
const Heliq::Date instant = Heliq::Date::since1970(1749992700.0);

} // namespace

// 13:05 UTC is 20:05 in Jakarta at UTC+7 and 09:05 in New York at UTC-4 in June. The 24-hour form
// pads the hour to "09", and the 12-hour form gives "9:05 AM".
TEST(FlightClock, FormatsInTheClocksZone)
{
    struct Case {
        FlightClock clock;
        bool use24Hour;
        bool includeDate;
        const char* text;
    };
    const std::vector<Case> cases {
        {FlightClock::utc, true, false, "13:05 GMT"},
        {FlightClock::utc, false, false, "1:05 PM GMT"},
        {FlightClock::utc, true, true, "15 Jun · 13:05 GMT"},
        {FlightClock::departure, true, false, "20:05 GMT+7"},
        {FlightClock::departure, false, true, "15 Jun · 8:05 PM GMT+7"},
        {FlightClock::arrival, true, false, "09:05 EDT"},
        {FlightClock::arrival, false, false, "9:05 AM EDT"},
        {FlightClock::arrival, true, true, "15 Jun · 09:05 EDT"},
    };
    for (const Case& c : cases) {
        AppPreferences preferences;
        preferences.use24Hour = c.use24Hour;
        // The message names the clock and both flags, so a failure shows which case broke.
        EXPECT_EQ(format(c.clock, instant, jakartaToNewYork(), preferences, c.includeDate), c.text)
            << rawValue(c.clock) << " " << c.use24Hour << " " << c.includeDate;
    }
}

TEST(FlightClock, DateCanFallOnAnotherDayInTheAirportsZone)
{
    AppPreferences preferences;
    // Adding seven hours to 23:10 UTC gives 06:10 the next day, so the departure date moves to 16
    // Jun.
    const Heliq::Date lateUTC = Heliq::Date::since1970(1750029000.0);  // 2025-06-15 23:10 UTC
    EXPECT_EQ(format(FlightClock::utc, lateUTC, jakartaToNewYork(), preferences, true), "15 Jun · 23:10 GMT");
    EXPECT_EQ(format(FlightClock::departure, lateUTC, jakartaToNewYork(), preferences, true), "16 Jun · 06:10 GMT+7");
}

TEST(FlightClock, UsesTheLanguagesLocale)
{
    AppPreferences preferences;
    preferences.language = AppLanguage::indonesian();
    preferences.use24Hour = false;
    // Indonesian names Jakarta's zone where English only gives its offset.
    EXPECT_EQ(format(FlightClock::departure, instant, jakartaToNewYork(), preferences, true), "15 Jun · 8:05 PM WIB");
}

// An unknown zone formats at offset zero, so the text matches the UTC clock exactly.
TEST(FlightClock, UnknownAirportZoneFormatsAtOffsetZero)
{
    FlightPlan plan = jakartaToNewYork();
    plan.arrivalAirport.timeZoneID = "Mars/Olympus";
    AppPreferences preferences;
    preferences.use24Hour = false;
    EXPECT_EQ(format(FlightClock::arrival, instant, plan, preferences, false), "1:05 PM GMT");
    EXPECT_EQ(format(FlightClock::arrival, instant, plan, preferences, false),
              format(FlightClock::utc, instant, plan, preferences, false));
}

TEST(FlightClock, InstantWithoutATimeGivesNoText)
{
    // A NaN time gives an empty string rather than a text.
    const Heliq::Date nan = Heliq::Date::sinceReferenceDate(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(format(FlightClock::utc, nan, jakartaToNewYork(), AppPreferences(), true), "");
}
